// Data tables: every record of a collection in one table, however many there are.
//
// Laid out as an HTML table, twenty thousand rows cost the browser seconds, because every cell of every row
// takes part in sizing the columns. So on screen the rows are grid rows over fixed column widths, and the
// browser skips laying out the rows out of sight until they come near (content-visibility in app.html); every
// row stays in the page, for reading, searching and printing. The column widths are the ones an ordinary
// table would give: a small hidden table of the header and the rows holding the longest cells is laid out
// once, and its columns' widths become the grid's. The window's layout changes (narrow widths use larger
// text) draw the page again, which measures again. A short table stays an ordinary one.

// Rows kept per column, by the length of the cell's markup: the widest cell is among them.
const SAMPLE = 8;

// Up to this many rows a table is an ordinary one: the browser lays out that many rows of a data table anyway
// (app.html), so measuring would only add work.
const SMALL = 40;

/** Keeps the `SAMPLE` longest cells of a column as [length, row index], longest first. */
function keepLongest(top, length, row) {
  if (top.length === SAMPLE && length <= top[SAMPLE - 1][0]) return;
  let at = top.length === SAMPLE ? SAMPLE - 1 : top.length;
  while (at > 0 && top[at - 1][0] < length) {
    top[at] = top[at - 1];
    at -= 1;
  }
  top[at] = [length, row];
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
  if (records.length <= SMALL) {
    const rows = records.map((r) => `<tr><td>${cells(r).join('</td><td>')}</td></tr>`).join('');
    return `<div class="tablewrap"${style}><table id="${id}"><thead>${head}</thead><tbody>${rows}</tbody></table></div>`;
  }
  const longest = headers.map(() => []);
  const rows = new Array(records.length);
  for (let i = 0; i < records.length; i++) {
    const row = cells(records[i]);
    for (let j = 0; j < row.length; j++) keepLongest(longest[j], row[j].length, i);
    rows[i] = `<tr><td>${row.join('</td><td>')}</td></tr>`;
  }
  const sample = [...new Set(longest.flatMap((top) => top.map(([, row]) => row)))].sort((a, b) => a - b);
  const columns = columnsFor(
    id,
    head,
    sample.map((i) => rows[i]),
  );
  return (
    `<div class="tablewrap"${style}><table id="${id}" class="datatable" style="${columns}">` +
    `<thead>${head}</thead><tbody>${rows.join('')}</tbody></table></div>`
  );
}
