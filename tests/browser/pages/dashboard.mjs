// The start page: figure cards, running batches, alerts, dues and shortcuts, plus the status panels.
import { cardLines, statCards, statColor } from './cards.mjs';

export class DashboardPage {
  constructor(page) {
    this.page = page;
    this.running = page.locator('#dashRunning');
    this.alerts = page.locator('#dashAlerts');
    this.dues = page.locator('#dashDues');
    this.shortcuts = page.locator('#dashToday button');
    this.summary = page.locator('#rightSummary');
    this.storageNote = page.locator('#storageNote');
    this.footerState = page.locator('#footerState');
  }

  open() {
    return this.page.locator('#sidebar .navbtn[data-page="dashboard"]').click();
  }

  /** Every stat card as [label, value, sub-line]. */
  stats() {
    return statCards(this.page);
  }

  statColor(label) {
    return statColor(this.page, label);
  }

  /** Lines of a card as [left, right] pairs. */
  lines(card) {
    return cardLines(card);
  }

  notices() {
    return this.alerts.locator('.notice').allTextContents();
  }

  summaryLines() {
    return this.summary.evaluate((el) => [...el.children].map((r) => [...r.children].map((c) => c.textContent.trim())));
  }
}
