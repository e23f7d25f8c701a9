// The sheds page: its table and the shed form.
import { fillForm, submitForm, confirmClick } from './records.mjs';

export class ShedsPage {
  constructor(page) {
    this.page = page;
    this.rows = page.locator('#shedTable tbody tr');
    this.headers = page.locator('#shedTable thead th');
  }

  open() {
    return this.page.locator('#sidebar .navbtn[data-page="sheds"]').click();
  }

  row(name) {
    return this.rows.filter({ has: this.page.locator('td:first-child', { hasText: name }) });
  }

  /** The row's cells as the user reads them. */
  cells(name) {
    return this.row(name).locator('td').allInnerTexts();
  }

  /** Opens the new-shed form, fills it and saves. */
  async add(values) {
    await this.page.locator('#addShed').click();
    await fillForm(this.page, values);
    await submitForm(this.page);
  }

  async edit(name, values) {
    await this.row(name).locator('[data-act="edit"]').click();
    await fillForm(this.page, values);
    await submitForm(this.page);
  }

  remove(name) {
    return confirmClick(this.page, this.row(name).locator('[data-act="delete"]'));
  }
}
