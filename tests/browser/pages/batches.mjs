// The batches page: its cards and the batch form.
import { fillForm, submitForm, confirmClick } from './records.mjs';

export class BatchesPage {
  constructor(page) {
    this.page = page;
    this.cards = page.locator('#batchCards .stock-card');
    this.photoPreview = page.locator('#batchPhotoPreview');
  }

  open() {
    return this.page.locator('#sidebar .navbtn[data-page="batches"]').click();
  }

  card(batchNo) {
    return this.cards.filter({ has: this.page.locator('b', { hasText: batchNo }) });
  }

  /** The card's texts, one entry per line the user sees. */
  async lines(batchNo) {
    const text = await this.card(batchNo).innerText();
    return text.split('\n').map((l) => l.trim()).filter(Boolean);
  }

  photoOf(batchNo) {
    return this.card(batchNo).locator('img.product-thumb').getAttribute('src');
  }

  /** Opens the new-batch form, fills it (a `photo` is a file payload for the picture input) and saves. */
  async add({ photo, ...values }) {
    await this.page.locator('#addBatch').click();
    await this.fill(values, photo);
    await submitForm(this.page);
  }

  async openEdit(batchNo) {
    await this.card(batchNo).locator('[data-act="edit"]').click();
  }

  async edit(batchNo, { photo, ...values }) {
    await this.openEdit(batchNo);
    await this.fill(values, photo);
    await submitForm(this.page);
  }

  async fill(values, photo) {
    await fillForm(this.page, values);
    if (photo) await this.page.setInputFiles('#modalForm [name="photoFile"]', photo);
  }

  remove(batchNo) {
    return confirmClick(this.page, this.card(batchNo).locator('[data-act="delete"]'));
  }
}
