// The start page: figure cards, running batches, alerts, dues and shortcuts, plus the status panels.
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
    return this.page.$$eval('#content .stat', (cards) =>
      cards.map((c) => [...c.children].slice(0, 3).map((el) => el.textContent.trim())),
    );
  }

  /** The colour a stat card's value is painted in, as written in its style. */
  statColor(label) {
    return this.page.$$eval(
      '#content .stat',
      (cards, want) => cards.find((c) => c.children[0].textContent.trim() === want)?.children[1].style.color,
      label,
    );
  }

  /** Lines of a card as [left, right] pairs, or the card's one text when it has no lines. */
  lines(card) {
    return card.evaluate((el) => {
      const rows = [...el.querySelectorAll('.reportline')];
      return rows.map((r) => [...r.children].map((c) => c.textContent.trim()));
    });
  }

  notices() {
    return this.alerts.locator('.notice').allTextContents();
  }

  summaryLines() {
    return this.summary.evaluate((el) => [...el.children].map((r) => [...r.children].map((c) => c.textContent.trim())));
  }
}
