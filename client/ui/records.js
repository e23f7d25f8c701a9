// A page of records: the table that lists them under the columns of their list (logic/lists.js), the form
// dialog that adds one or edits one, and the row buttons that open that form or delete the record. A page
// states only what is its own: the markup around its cells, its form's titles and fields, and the record its
// save builds.
import { PREFIX } from '../logic/document.js';
import { listOf, pageColumns } from '../logic/lists.js';
import { find } from '../logic/record.js';
import { today, uid } from '../logic/values.js';
import { figures, state, upsert } from '../app/state.js';
import { del, modal, rowButtons } from './framework.js';
import { dataTable } from './table.js';

/**
 * One column of a list: its header (the program's own text) and a row's cell as markup, from the row and the
 * stored record behind it, every stored value in it escaped, in the order the page draws them.
 * @template T
 * @typedef {{head: string, cell: (r: T, rec: any) => string}} Column
 */

/** Header of the column of row buttons that a table of records ends with. */
const ACTIONS_HEAD = 'অ্যাকশন';

/**
 * Markup of a table of `records` under `columns`, one row each.
 * @template T
 * @param {string} id  the table's element id
 * @param {Column<any>[]} columns
 * @param {T[]} records  one row each, in this order
 * @param {object} [options]
 * @param {string} [options.style]  inline style of the table's frame
 * @param {(r: T) => any} [options.row]  a record's row, as the columns read it: made as the row is drawn, so a
 *   page change makes the rows of its first screen only
 */
export function columnTable(id, columns, records, { style, row = (r) => r } = {}) {
  return dataTable(
    id,
    columns.map((c) => c.head),
    records,
    (r) => {
      const shown = row(r);
      return columns.map((c) => c.cell(shown, r));
    },
    style,
  );
}

/**
 * The record of collection `key` that a form edits (none for a new one, `id` undefined) and the id its save
 * stores under. The id is fixed for the dialog's life: a save retried after a failure replaces the record
 * instead of adding another.
 */
function formRecord(key, id) {
  const old = id === undefined ? undefined : find(state[key], id);
  return { old, recordId: old?.id ?? uid(PREFIX[key]) };
}

/**
 * The records of the collection `key` as a page handles them.
 * @param {string} key  the collection
 * @param {object} page
 * @param {[string, string]} page.titles  the dialog's title for a new record and for an edit
 * @param {() => any} page.start  what a new record's form starts from
 * @param {(start: any) => string[]} page.fields  the form's fields as markup, in order
 * @param {(old: any, form: FormData, id: string) => object|Promise<object>} page.record
 *   the record the save stores, from the stored one (none for a new record) and the form; throws a Bengali
 *   message to refuse the save
 * @param {(r: {id: string}) => string} [page.buttons]  a row's buttons, when it has more than edit and delete
 * @param {Record<string, (id: string) => unknown>} [page.actions]  what those further buttons do, by data-act
 * @returns {{form: (id?: string) => void, rowActions: Record<string, (id: string) => unknown>,
 *   table: (id: string, options?: {style?: string, markup?: Record<string, (cell: string, row: any) => string>}) =>
 *     string}}
 *   `form` opens the form on the record `id`, or on a new record; `table` draws every record of the collection
 *   under its list's columns (`markup` wraps cells by column name, logic/lists.js `pageColumns`), then the row
 *   buttons, in a frame of the inline style `style`
 */
export function records(key, { titles, start, fields, record, buttons = (r) => rowButtons(r.id), actions = {} }) {
  function form(id) {
    const { old, recordId } = formRecord(key, id);
    modal(old ? titles[1] : titles[0], fields(old ?? start()).join(''), async (values) => {
      upsert(key, await record(old, values, recordId));
    });
  }
  const rowButtonsColumn = { head: ACTIONS_HEAD, cell: buttons };
  return {
    form,
    rowActions: { ...actions, edit: (id) => form(id), delete: (id) => del(key, id) },
    table: (id, { style, markup } = {}) => {
      const list = listOf(key);
      const columns = [...pageColumns(list.columns, markup), rowButtonsColumn];
      return columnTable(id, columns, state[key], { style, row: list.row(state, figures(), today()) });
    },
  };
}

/**
 * The row actions of a page that lists several kinds of record (the row buttons carry their kind): each
 * button goes to the records of its kind, and a kind the page does not list does nothing.
 * @param {Record<string, {rowActions: Record<string, (id: string) => unknown>}>} kinds
 */
export function byKind(kinds) {
  const route = (act) => (id, kind) => (Object.hasOwn(kinds, kind) ? kinds[kind].rowActions[act](id) : undefined);
  return { edit: route('edit'), delete: route('delete') };
}
