// Data tables: every record of a collection in one table, however many there are.
//
// Laid out as an HTML table, twenty thousand rows cost the browser seconds, because every cell of every row
// takes part in sizing the columns. So on screen the rows are grid rows over fixed column widths, held in
// groups of `GROUP` rows (one tbody each), and the browser skips laying out the groups out of sight until they
// come near (content-visibility in app.html). It decides that per group, not per row: checked per row, every
// frame costs in proportion to the rows in the table. Every row stays in the page, for reading, searching and
// printing. The column widths are the ones an ordinary table would give: a small hidden table of the header
// and the rows holding the longest cells is laid out once, and its columns' widths become the grid's. The
// window's layout changes (narrow widths use larger text) draw the page again, which measures again. A short
// table stays an ordinary one.
//
// A long table is drawn in slices: its first group of rows with the page, the rest appended in short tasks
// after it, so a page change costs the same on a farm of twenty years as on one of a year, and the page answers
// input while the rest comes. Until the last slice the columns are those the table had when last complete (or
// those of the first rows); the last slice sets the widths measured over every row, so the finished table is
// exactly the one drawn whole. Printing finishes every table first.

// Rows kept per column, by the length of the cell's markup: the widest cell is among them.
const SAMPLE = 8;

// Up to this many rows a table is an ordinary one: the browser lays out that many rows of a data table anyway
// (app.html), so measuring would only add work.
const SMALL = 40;

// Rows in one tbody: the first group is drawn with the page and fills more than a full-screen window; the fewer
// rows the page change lays out, the less it costs. The rest follow in slices of whole groups, each of about
// SLICE_MS of work (building and parsing their rows), leaving room under the 50 ms that make a task feel stuck
// for the frame that lays them out.
const GROUP = 40;
const SLICE_MS = 28;
const MAX_GROUPS = 50;
// Groups in the first slice, before any slice's time is known: 640 rows, about 20 ms of work, so a list of a
// year's records is complete after a slice or two.
const FIRST_SLICE = 16;

/** Keeps the `SAMPLE` longest cells of a column as [length, row index], longest first; true when it took this. */
function keepLongest(top, length, row) {
  if (top.length === SAMPLE && length <= top[SAMPLE - 1][0]) return false;
  let at = top.length === SAMPLE ? SAMPLE - 1 : top.length;
  while (at > 0 && top[at - 1][0] < length) {
    top[at] = top[at - 1];
    at -= 1;
  }
  top[at] = [length, row];
  return true;
}

/**
 * The rows of a table that hold each column's longest cells, as its rows are built: only their markup is kept,
 * so a long table's rows leave memory once they are parsed.
 */
class Widest {
  constructor(columns) {
    this.longest = Array.from({ length: columns }, () => []);
    this.kept = new Map();
  }

  /** Row `i`'s markup from its cells. */
  row(cells, i) {
    let kept = false;
    for (let j = 0; j < cells.length; j++) if (keepLongest(this.longest[j], cells[j].length, i)) kept = true;
    const html = rowMarkup(cells);
    if (kept) this.kept.set(i, html);
    return html;
  }

  /** Forgets the rows no column holds any more. */
  prune() {
    const at = [...new Set(this.longest.flatMap((top) => top.map(([, row]) => row)))].sort((x, y) => x - y);
    this.kept = new Map(at.map((i) => [i, this.kept.get(i)]));
  }

  /** The kept rows' markup, in table order. */
  rows() {
    this.prune();
    return [...this.kept.values()];
  }
}

/** The widths at which app.html switches to larger text; a measurement holds between two of them. */
export const TEXT_SIZE_STEPS = ['(max-width: 1040px)', '(max-width: 720px)'];

const textSize = () => TEXT_SIZE_STEPS.map((q) => (matchMedia(q).matches ? '1' : '0')).join('');

// The last measurement of each table, used again while its header, sampled rows and text size are the same:
// a page drawn again after a save or a page change then measures nothing.
const measured = new Map();

/**
 * The grid columns of a table (--cols) and their total width (--min): each column at least as wide as an
 * ordinary table makes it for these rows, and sharing out any room to spare in proportion, as an ordinary
 * table of full width does.
 * @param {string} id  the table's id
 * @param {string} head  the header row's markup
 * @param {string[]} rows  the rows' markup
 */
function columnsFor(id, head, rows) {
  const key = `${textSize()}\n${head}\n${rows.join('')}`;
  const last = measured.get(id);
  if (last?.key === key) return last.columns;
  const host = document.createElement('div');
  host.className = 'tablewrap';
  host.setAttribute('aria-hidden', 'true');
  host.style.cssText = 'position:absolute;left:0;top:0;visibility:hidden;width:max-content;overflow:visible';
  host.innerHTML = `<table style="width:max-content"><thead>${head}</thead><tbody>${rows.join('')}</tbody></table>`;
  document.body.appendChild(host);
  const widths = Array.from(host.querySelectorAll('th'), (th) => th.getBoundingClientRect().width);
  host.remove();
  const px = widths.map((w) => Math.ceil(w * 100) / 100);
  const min = px.reduce((sum, w) => sum + w, 0);
  const columns = `--cols:${px.map((w) => `minmax(${w}px,${w}fr)`).join(' ')};--min:${Math.ceil(min)}px`;
  measured.set(id, { key, columns });
  return columns;
}

/**
 * Markup of a data table in its scrolling frame.
 * @template T
 * @param {string} id  the table's element id
 * @param {string[]} headers  the column headers (the program's own texts, not escaped)
 * @param {T[]} records  one row each, in this order
 * @param {(r: T) => string[]} cells  a record's cells as markup; every stored value in them already escaped
 * @param {string} [frameStyle]  inline style of the frame
 */
export function dataTable(id, headers, records, cells, frameStyle = '') {
  const head = `<tr>${headers.map((h) => `<th>${h}</th>`).join('')}</tr>`;
  const style = frameStyle ? ` style="${frameStyle}"` : '';
  unfinished.delete(id); // this drawing replaces the table's earlier one, finished or not
  if (records.length <= SMALL) {
    const rows = records.map((r) => rowMarkup(cells(r))).join('');
    return `<div class="tablewrap"${style}><table id="${id}"><thead>${head}</thead><tbody>${rows}</tbody></table></div>`;
  }
  const widest = new Widest(headers.length);
  const drawn = Math.min(GROUP, records.length);
  const rows = groups(records, cells, widest, 0, drawn);
  let columns;
  if (drawn === records.length) {
    columns = columnsFor(id, head, widest.rows());
  } else {
    columns = lastColumns(id, head) ?? columnsFor(id, head, widest.rows());
    queueSlices({
      id,
      head,
      columns,
      records: records.slice(),
      cells,
      widest,
      next: drawn,
      groups: FIRST_SLICE,
      table: null,
    });
  }
  return (
    `<div class="tablewrap"${style}><table id="${id}" class="datatable" style="${columns}">` +
    `<thead>${head}</thead>${rows}</table></div>`
  );
}

/** A row's markup from its cells' markup. */
const rowMarkup = (cells) => `<tr><td>${cells.join('</td><td>')}</td></tr>`;

/** The markup of records `from` (the first of a group) to `to`, in tbodies of `GROUP` rows. */
function groups(records, cells, widest, from, to) {
  let html = '';
  for (let i = from; i < to; i++) {
    if ((i - from) % GROUP === 0) html += i === from ? '<tbody>' : '</tbody><tbody>';
    html += widest.row(cells(records[i]), i);
  }
  return `${html}</tbody>`;
}

/** The columns the table had when last drawn whole with this header and text size. */
function lastColumns(id, head) {
  const last = measured.get(id);
  return last?.key.startsWith(`${textSize()}\n${head}\n`) ? last.columns : undefined;
}

// The tables still being drawn, by id; a table drawn again replaces its unfinished predecessor.
const unfinished = new Map();
let sliceQueued = false;

// Each slice runs as a task of its own: a message to ourselves, which, unlike a chain of timers, the browser
// neither delays by 4 ms each nor throttles, and between which it draws frames and handles input.
let slicePort = null;

function nextSlice() {
  if (sliceQueued) return;
  sliceQueued = true;
  if (!slicePort) {
    const channel = new MessageChannel();
    channel.port1.onmessage = drawSlices;
    slicePort = channel.port2;
  }
  slicePort.postMessage(0);
}

function queueSlices(job) {
  unfinished.set(job.id, job);
  nextSlice();
}

// One slice of every unfinished table, then the next slice in a task of its own.
function drawSlices() {
  sliceQueued = false;
  for (const job of [...unfinished.values()]) drawSlice(job, SLICE_MS);
  if (unfinished.size) nextSlice();
  else document.dispatchEvent(new Event(TABLES_DRAWN));
}

/** The event the document gets when the last slice of every table is drawn. */
export const TABLES_DRAWN = 'tablesdrawn';

/** Appends groups of `job` for about `budget` ms (all of them when Infinity); ends the job at its last row. */
function drawSlice(job, budget) {
  if (!job.table) {
    job.table = document.getElementById(job.id);
    // The markup was never placed, or another table of that id stands there: nothing to continue.
    if (job.table?.tBodies.length !== 1 || job.table.rows.length !== job.next + 1) return unfinished.delete(job.id);
  }
  if (!job.table.isConnected) return unfinished.delete(job.id);
  const start = performance.now();
  const { records, cells, widest } = job;
  const from = job.next;
  const to = budget === Infinity ? records.length : Math.min(records.length, from + job.groups * GROUP);
  job.table.insertAdjacentHTML('beforeend', groups(records, cells, widest, from, to));
  // The next slice holds as many groups as this one's time says fit the budget.
  const took = performance.now() - start;
  const fits = Math.floor((job.groups * budget) / Math.max(took, 1));
  job.groups = Math.max(1, Math.min(MAX_GROUPS, 2 * job.groups, fits));
  job.next = to;
  if (to < records.length) {
    widest.prune();
    return true;
  }
  unfinished.delete(job.id);
  const columns = columnsFor(job.id, job.head, widest.rows());
  if (columns !== job.columns) job.table.setAttribute('style', columns);
  return false;
}

/** Draws the rest of every table now: before printing, which must show every row. */
export function finishTables() {
  for (const job of [...unfinished.values()]) drawSlice(job, Infinity);
}

if (typeof addEventListener === 'function') addEventListener('beforeprint', finishTables);
