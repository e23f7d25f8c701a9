// The reports page: its figure cards, the batch performance table, the dues and stock lines and the print button.
import { cardLines, statCards, statColor } from './cards.mjs';

export class ReportsPage {
  constructor(page) {
    this.page = page;
    this.batchRows = page.locator('#reportBatches tbody tr');
    this.batchHeaders = page.locator('#reportBatches thead th');
    this.dues = page.locator('#reportDues');
    this.stock = page.locator('#reportStock');
    this.printButton = page.locator('#printReport');
  }

  open() {
    return this.page.locator('#sidebar .navbtn[data-page="reports"]').click();
  }

  /** Every stat card as [label, value, sub-line], once the page has drawn them. */
  async stats() {
    await this.page.locator('#content .stat').first().waitFor();
    return statCards(this.page);
  }

  statColor(label) {
    return statColor(this.page, label);
  }

  /** The batch table's rows, each as its cells' texts. */
  rows() {
    return this.batchRows.evaluateAll((rows) => rows.map((r) => [...r.cells].map((c) => c.textContent.trim())));
  }

  /** Lines of a card as [label, value] pairs. */
  lines(card) {
    return cardLines(card);
  }
}
