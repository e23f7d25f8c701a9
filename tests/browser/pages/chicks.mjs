// The chick purchases page: its table and the purchase form.
import { fillForm, submitForm, confirmClick } from './records.mjs';

export class ChicksPage {
  constructor(page) {
    this.page = page;
    this.rows = page.locator('#chickTable tbody tr');
    this.headers = page.locator('#chickTable thead th');
    this.field = (name) => page.locator(`#modalForm [name="${name}"]`);
  }

  open() {
    return this.page.locator('#sidebar .navbtn[data-page="chicks"]').click();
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
    return this.page.locator('#addChick').click();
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
