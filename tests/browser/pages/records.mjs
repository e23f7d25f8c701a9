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
