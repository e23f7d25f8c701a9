// Data tables: every record of a collection in one table, however many there are.
//
// Laid out as an HTML table, a long list costs the browser seconds, because every cell of every row takes part in
// sizing the columns (the figures are in bench/results/figures-behind-the-code.md). So on screen the rows are grid rows
// over fixed column widths, held in groups of `GROUP` rows (one tbody each), and the browser skips laying out the
// groups out of sight until they come near (content-visibility in app.html). It decides that per group, not per row:
// checked per row, every frame costs in proportion to the rows in the table. Every row stays in the page, for reading,
// searching and printing. The column widths are the ones an ordinary table would give: a small hidden table of the
// header and the rows holding the longest cells is laid out once, and its columns' widths become the grid's. The
// window's layout changes (narrow widths use larger text) draw the page again, which measures again. A short table
// stays an ordinary one.
//
// A long table is drawn in slices (slices.js): its first group of rows with the page, the rest after it. Until
// the last slice the columns are those the table had when last complete (or those of the first rows); the last
// slice sets the widths measured over every row, so the finished table is exactly the one drawn whole.
import { withPage } from './pacing.js';
import { drawLater, dropSlices } from './slices.js';

// Rows kept per column, by the length of the cell's markup: the widest cell is among them.
const SAMPLE = 8;

// Up to this many rows a table is an ordinary one: the browser lays out that many rows of a data table anyway
// (app.html), so measuring would only add work.
const SMALL = 40;

// Rows in one tbody: the first group is drawn with the page and fills more than a full-screen window; of it, the
// page change lays out only the rows in view (app.html), since the fewer rows it lays out, the less it costs.
// The rest follow in slices of whole groups.
const GROUP = 40;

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
  dropSlices(id); // this drawing replaces the table's earlier one, finished or not
  if (records.length <= SMALL) {
    const rows = records.map((r) => rowMarkup(cells(r))).join('');
    return `<div class="tablewrap"${style}><table id="${id}"><thead>${head}</thead><tbody>${rows}</tbody></table></div>`;
  }
  const widest = new Widest(headers.length);
  const { drawn, html: rows } = withPage(records, GROUP, (items, from, to) => groups(items, cells, widest, from, to));
  let columns;
  if (drawn === records.length) {
    columns = columnsFor(id, head, widest.rows());
  } else {
    columns = lastColumns(id, head) ?? columnsFor(id, head, widest.rows());
    drawLater({
      id,
      items: records,
      drawn,
      group: GROUP,
      markup: (items, from, to) => {
        const html = groups(items, cells, widest, from, to);
        if (to < items.length) widest.prune();
        return html;
      },
      // The table as this drawing left it: one group of rows under its header.
      holds: (/** @type {HTMLTableElement} */ table) => table.tBodies.length === 1 && table.rows.length === drawn + 1,
      done: (table) => {
        const widths = columnsFor(id, head, widest.rows());
        if (widths !== columns) table.setAttribute('style', widths);
      },
    });
  }
  const busy = drawn < records.length ? ' aria-busy="true"' : '';
  return (
    `<div class="tablewrap"${style}><table id="${id}" class="datatable" style="${columns}"${busy}>` +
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
