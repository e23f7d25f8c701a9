// The daily records page: its table and the daily form.
import { fillForm, submitForm, confirmClick } from './records.mjs';

export class DailyPage {
  constructor(page) {
    this.page = page;
    this.rows = page.locator('#dailyTable tbody tr');
    this.headers = page.locator('#dailyTable thead th');
    this.field = (name) => page.locator(`#modalForm [name="${name}"]`);
  }

  open() {
    return this.page.locator('#sidebar .navbtn[data-page="daily"]').click();
  }

  /** The first row holding `text` in any cell. */
  row(text) {
    return this.rows.filter({ hasText: text }).first();
  }

  /** A row's cells as the user reads them, without the buttons' cell. */
  async cells(row) {
    return (await row.locator('td').allInnerTexts()).slice(0, -1);
  }

  /** Opens the form for a new record and leaves it open. */
  openNew() {
    return this.page.locator('#addDaily').click();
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
