// The sales page: its table, the sale form, the invoice window and the CSV download.
import { readFile } from 'node:fs/promises';
import { TablePage } from './records.mjs';

/**
 * An init script for the context: every window records when it came to be and stubs the print dialog, which
 * records when it was called, so an invoice window neither blocks nor really prints.
 */
export const stubPrint = () => {
  const born = performance.now();
  window.__prints = [];
  window.print = () => window.__prints.push(performance.now() - born);
};

export class SalesPage extends TablePage {
  constructor(page) {
    super(page, { id: 'sales', table: 'saleTable', add: 'addSale' });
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
