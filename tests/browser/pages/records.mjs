// Shared steps of the record pages: the form dialog, the delete question and the stored document.
export async function fillForm(page, values) {
  for (const [name, value] of Object.entries(values)) {
    const control = page.locator(`#modalForm [name="${name}"]`);
    const tag = await control.evaluate((el) => el.tagName);
    if (tag === 'SELECT') await control.selectOption(String(value));
    else await control.fill(String(value));
  }
}

export function submitForm(page) {
  return page.locator('#modalForm [type="submit"]').click();
}

/** Waits until a save has closed the dialog; the page is drawn again by then. */
export function dialogClosed(page) {
  return page.locator('#modal').waitFor({ state: 'hidden' });
}

/** Accepts the next confirmation box, then clicks `button`. */
export async function confirmClick(page, button) {
  page.once('dialog', (d) => d.accept());
  await button.click();
}

/**
 * Replaces the stored farm document through the page's own origin and reloads, so the page starts from it.
 * The session of the tab survives the reload.
 */
export async function storeAndReload(page, doc) {
  const status = await page.evaluate(async (body) => {
    const res = await fetch('/api/state', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    return res.status;
  }, doc);
  if (status !== 200) throw new Error(`storing the document failed: ${status}`);
  await page.reload();
  await page.locator('#sidebar .navbtn').first().waitFor();
}

/** Polls the stored document until `check` holds for it, and returns it. */
export async function storedWhen(host, check, what = 'the stored document') {
  const end = Date.now() + 5000;
  for (;;) {
    const doc = await host.readState();
    if (doc && check(doc)) return doc;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** A page whose records are rows of one table, with one add button and a form for adding and editing. */
export class TablePage {
  /**
   * @param {import('playwright-core').Page} page
   * @param {{id: string, table: string, add: string}} ids  the page id, the table's id and the add button's id
   */
  constructor(page, { id, table, add }) {
    this.page = page;
    this.pageId = id;
    this.addId = add;
    this.rows = page.locator(`#${table} tbody tr`);
    this.headers = page.locator(`#${table} thead th`);
    this.field = (name) => page.locator(`#modalForm [name="${name}"]`);
  }

  open() {
    return this.page.locator(`#sidebar .navbtn[data-page="${this.pageId}"]`).click();
  }

  /** The first row holding `text` in any cell. */
  row(text) {
    return this.rows.filter({ hasText: text }).first();
  }

  /** A row's cells as the user reads them, without the buttons' cell. */
  async cells(row) {
    return (await row.locator('td').allInnerTexts()).slice(0, -1);
  }

  /** Every row's cells, without the buttons. */
  async table() {
    const all = await this.rows.evaluateAll((rows) =>
      rows.map((r) => [...r.querySelectorAll('td')].map((td) => td.innerText)),
    );
    return all.map((cells) => cells.slice(0, -1));
  }

  /** Opens the form for a new record and leaves it open. */
  openNew() {
    return this.page.locator(`#${this.addId}`).click();
  }

  /** The values the open form shows, by field name. */
  async formValues(names) {
    const values = {};
    for (const name of names) values[name] = await this.field(name).inputValue();
    return values;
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
