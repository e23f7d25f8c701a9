// The egg production page: its figures, its table and the egg form.
import { fillForm, submitForm, confirmClick } from './records.mjs';

export class EggsPage {
  constructor(page) {
    this.page = page;
    this.rows = page.locator('#eggTable tbody tr');
    this.headers = page.locator('#eggTable thead th');
    this.field = (name) => page.locator(`#modalForm [name="${name}"]`);
  }

  open() {
    return this.page.locator('#sidebar .navbtn[data-page="eggs"]').click();
  }

  /** Each figure card above the table as [label, value, line under it]. */
  stats() {
    return this.page.$$eval('#eggStats .stat', (cards) =>
      cards.map((c) => [...c.children].slice(0, 3).map((el) => el.textContent.trim())),
    );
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
    return this.page.locator('#addEgg').click();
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
