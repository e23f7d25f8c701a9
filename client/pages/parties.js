// What the customers and suppliers pages share: a table of the parties with the page's one add button, the
// party form, and the row buttons that open it or delete the party. Each page describes its own columns and
// fields.
import { state } from '../app/state.js';
import { actionBtn, bindButton, del, formRecord, modal, setActions, upsert } from '../ui/framework.js';
import { dataTable } from '../ui/table.js';

/**
 * @param {object} page
 * @param {'customers'|'suppliers'} page.key  the collection
 * @param {string} page.tableId
 * @param {[string, string]} page.add  id and label of the add button
 * @param {string[]} page.headers
 * @param {() => object[]} page.rows  the table's rows, in order
 * @param {(r: object) => string[]} page.cells  a row's cells as markup
 * @param {[string, string]} page.titles  the form's title for a new party and for an edit
 * @param {() => object} page.defaults  what a new party's form starts from
 * @param {(start: object) => string[]} page.fields  the form's fields' markup
 * @param {(old: object|undefined, form: FormData, id: string) => object} page.record  the record to store
 */
export function partyPage({ key, tableId, add: [addId, addLabel], headers, rows, cells, titles, defaults, fields, record }) {

  function form(id) {
    const { old, recordId } = formRecord(key, id);
    modal(old ? titles[1] : titles[0], fields(old ?? defaults()).join(''), (values) =>
      upsert(key, record(old, values, recordId)),
    );
  }

  function render(c) {
    setActions(actionBtn(addId, addLabel));
    c.innerHTML = dataTable(tableId, headers, rows(), cells);
    bindButton(addId, () => form());
  }

  return { render, form, rowActions: { edit: (id) => form(id), delete: (id) => del(key, id) } };
}
