// The sales page: its table, the sale form, the invoice window and the CSV download.
import { readFile } from 'node:fs/promises';
import { fillForm, submitForm, confirmClick } from './records.mjs';

/**
 * An init script for the context: every window records when it came to be and stubs the print dialog, which
 * records when it was called, so an invoice window neither blocks nor really prints.
 */
export const stubPrint = () => {
  const born = performance.now();
  window.__prints = [];
  window.print = () => window.__prints.push(performance.now() - born);
};

export class SalesPage {
  constructor(page) {
    this.page = page;
    this.rows = page.locator('#saleTable tbody tr');
    this.headers = page.locator('#saleTable thead th');
    this.field = (name) => page.locator(`#modalForm [name="${name}"]`);
  }

  open() {
    return this.page.locator('#sidebar .navbtn[data-page="sales"]').click();
  }

  /** The first row holding `text` in any cell. */
  row(text) {
    return this.rows.filter({ hasText: text }).first();
  }

  /** A row's cells as the user reads them, without the buttons' cell. */
  async cells(row) {
    return (await row.locator('td').allInnerTexts()).slice(0, -1);
  }

  /** The values the open form shows, by field name. */
  async formValues(names) {
    const values = {};
    for (const name of names) values[name] = await this.field(name).inputValue();
    return values;
  }

  /** Opens the form for a new sale and leaves it open. */
  openNew() {
    return this.page.locator('#addSale').click();
  }

  /** Opens the form for a new sale, fills it and submits it. */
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

  /** Clicks the row's print button and returns the invoice window once its page is written. */
  async printRow(row) {
    const popup = this.page.context().waitForEvent('page');
    await row.locator('[data-act="print"]').click();
    const win = await popup;
    await win.locator('table').waitFor();
    return win;
  }

  /** Clicks the CSV button and returns the download's suggested name and bytes. */
  async exportCSV() {
    const download = this.page.waitForEvent('download');
    await this.page.locator('#exportSales').click();
    const d = await download;
    return { name: d.suggestedFilename(), bytes: await readFile(await d.path()) };
  }
}
