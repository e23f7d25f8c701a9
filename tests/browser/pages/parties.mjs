// The customers and suppliers pages: a table of parties and the party form. TablePage also serves the payments
// and expenses pages, whose lists are tables of the same make.
import { fillForm, submitForm, confirmClick } from './records.mjs';

export class TablePage {
  /**
   * @param {import('playwright-core').Page} page
   * @param {{id: string, table: string, add: string}} ids  the page id, the table's id and the add button's id
   */
  constructor(page, { id, table, add }) {
    this.page = page;
    this.pageId = id;
    this.addId = add;
    this.rows = page.locator(`#${table} tbody tr`);
    this.headers = page.locator(`#${table} thead th`);
    this.field = (name) => page.locator(`#modalForm [name="${name}"]`);
  }

  open() {
    return this.page.locator(`#sidebar .navbtn[data-page="${this.pageId}"]`).click();
  }

  /** The first row holding `text` in any cell. */
  row(text) {
    return this.rows.filter({ hasText: text }).first();
  }

  /** A row's cells as the user reads them, without the buttons' cell. */
  async cells(row) {
    return (await row.locator('td').allInnerTexts()).slice(0, -1);
  }

  /** Every row's cells, without the buttons. */
  async table() {
    const all = await this.rows.evaluateAll((rows) =>
      rows.map((r) => [...r.querySelectorAll('td')].map((td) => td.innerText)),
    );
    return all.map((cells) => cells.slice(0, -1));
  }

  /** Opens the form for a new record and leaves it open. */
  openNew() {
    return this.page.locator(`#${this.addId}`).click();
  }

  /** The values the open form shows, by field name. */
  async formValues(names) {
    const values = {};
    for (const name of names) values[name] = await this.field(name).inputValue();
    return values;
  }

  /** Opens the form for a new record, fills it and saves. */
  async add(values) {
    await this.openNew();
    await fillForm(this.page, values);
    await submitForm(this.page);
  }

  async edit(row, values) {
    await row.locator('[data-act="edit"]').click();
    await fillForm(this.page, values);
    await submitForm(this.page);
  }

  remove(row) {
    return confirmClick(this.page, row.locator('[data-act="delete"]'));
  }
}

export const customersPage = (page) => new TablePage(page, { id: 'customers', table: 'customerTable', add: 'addCustomer' });
export const suppliersPage = (page) => new TablePage(page, { id: 'suppliers', table: 'supplierTable', add: 'addSupplier' });
