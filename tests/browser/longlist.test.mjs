// Long lists drawn in slices after their first screen, against the real host: rows near the end answer their
// buttons once shown, the browser's find reaches the last row once the list is complete, printing gets every
// row, and a save made while slices are still coming is stored and shown. A long list of cards comes the same
// way.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Host, launchBrowser, openSignedIn } from './harness.mjs';
import { waitFor } from '../integration/support.mjs';
import { confirmClick, dialogClosed, fillForm, storeAndReload, storedWhen, submitForm } from './pages/records.mjs';

const ROWS = 4000;
const title = (i) => `expense-${String(i).padStart(5, '0')}`;
const BATCHES = 300;
const batchNo = (i) => `batch-${String(i).padStart(3, '0')}`;
// A stored photo on a card drawn in a late slice; every other card shows the embedded picture.
const PHOTO_AT = BATCHES - 2;
const PHOTO = 'data:image/gif;base64,R0lGODlhAQABAAAAACw=';

// A farm whose long lists are its expenses, in stored order expense-00000 first, and its batches.
function longFarm() {
  const expenses = Array.from({ length: ROWS }, (_, i) => ({
    id: `X-${i}`,
    date: '2026-09-24',
    category: 'অন্যান্য',
    title: title(i),
    amount: i,
    note: '',
  }));
  const batches = Array.from({ length: BATCHES }, (_, i) => ({
    id: `B-${i}`,
    batchNo: batchNo(i),
    shedId: '',
    shed: '',
    type: 'ব্রয়লার',
    breed: '',
    startDate: '2026-09-01',
    initialBirds: 100,
    buyRate: 0,
    targetDays: 35,
    status: 'চলমান',
    photo: i === PHOTO_AT ? PHOTO : '',
    note: '',
  }));
  return { settings: { businessName: 'Long list farm' }, batches, expenses };
}

describe('a long list drawn in slices', () => {
  let host, browser, page;
  const errors = [];
  const rows = () => page.locator('#expenseTable tbody tr');
  const rowOf = (text) => rows().filter({ hasText: text });

  before(async () => {
    host = await Host.create();
    browser = await launchBrowser();
    page = await openSignedIn(browser);
    page.on('pageerror', (e) => errors.push(e.message));
    await storeAndReload(page, longFarm());
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
    assert.deepEqual(errors, []);
  });

  // Opens the expenses page from the dashboard; `then` runs in the same task as the click, before any slice.
  // Gives the rows drawn with the page, and whether the table then says it is still being drawn.
  const openExpenses = (then = '') =>
    page.evaluate((more) => {
      document.querySelector('#sidebar [data-page="dashboard"]').click();
      document.querySelector('#sidebar [data-page="expenses"]').click();
      const first = document.querySelectorAll('#expenseTable tbody tr').length;
      const busy = document.getElementById('expenseTable').getAttribute('aria-busy');
      if (more) new Function(more)();
      return { first, busy };
    }, then);

  const complete = (count) =>
    waitFor(async () => (await rows().count()) === count, `${count} rows drawn`, 20000);

  test('the first screen comes at once, the rest after it; a row near the end answers its buttons', async () => {
    const { first, busy } = await openExpenses();
    assert.ok(first > 0 && first < ROWS, `first screen of ${first} rows`);
    assert.equal(busy, 'true', 'busy while drawn');
    const near = title(ROWS - 3);
    await rowOf(near).waitFor();
    await rowOf(near).locator('[data-act="edit"]').click();
    await fillForm(page, { title: 'edited near the end' });
    await submitForm(page);
    await dialogClosed(page);
    await storedWhen(host, (doc) => doc.expenses[ROWS - 3].title === 'edited near the end', 'the edit');
    await rowOf('edited near the end').waitFor();

    const gone = title(ROWS - 2);
    await rowOf(gone).waitFor();
    await confirmClick(page, rowOf(gone).locator('[data-act="delete"]'));
    await storedWhen(host, (doc) => doc.expenses.length === ROWS - 1, 'the delete');
    await complete(ROWS - 1);
    assert.equal(await rowOf(gone).count(), 0);
    // textContent: a row out of view is not rendered, so it has no innerText
    assert.equal(await rows().last().locator('td').nth(2).textContent(), title(ROWS - 1));
  });

  test('once complete, every row is there once, in stored order, and the browser\'s find reaches the last', async () => {
    await openExpenses();
    await complete(ROWS - 1);
    assert.equal(await page.getAttribute('#expenseTable', 'aria-busy'), null, 'no longer busy once whole');
    const titles = await page.$$eval('#expenseTable tbody tr td:nth-child(3)', (cells) => cells.map((c) => c.textContent));
    const stored = (await host.readState()).expenses.map((e) => e.title);
    assert.deepEqual(titles, stored);
    assert.equal(await page.evaluate((text) => window.find(text), title(ROWS - 1)), true);
  });

  // The browser tells the page just before its print dialog: every list is finished in that same task.
  test('printing draws every row and every card first and prints them all', async () => {
    const lists = [
      // last: where the last item's text stands in it, and that text
      {
        page: 'expenses',
        items: '#expenseTable tbody tr',
        count: ROWS - 1,
        last: ['td:nth-child(3)', title(ROWS - 1)],
      },
      { page: 'batches', items: '#batchCards .stock-card', count: BATCHES, last: ['b', batchNo(BATCHES - 1)] },
    ];
    for (const list of lists) {
      const drawn = await page.evaluate(({ page: id, items }) => {
        document.querySelector('#sidebar [data-page="dashboard"]').click();
        document.querySelector(`#sidebar [data-page="${id}"]`).click();
        const before = document.querySelectorAll(items).length;
        window.dispatchEvent(new Event('beforeprint'));
        return [before, document.querySelectorAll(items).length];
      }, list);
      assert.ok(drawn[0] < list.count, `the ${list.page} list was still being drawn`);
      assert.equal(drawn[1], list.count, list.page);
      await page.emulateMedia({ media: 'print' });
      try {
        const last = page.locator(list.items).last();
        assert.equal(await last.locator(list.last[0]).first().innerText(), list.last[1]);
        assert.ok((await last.boundingBox()).height > 0, `the last of ${list.page} is laid out for print`);
      } finally {
        await page.emulateMedia({ media: 'screen' });
      }
    }
  });

  test('a save made while the slices are still coming is stored and shown', async () => {
    // The form is filled and sent in the task that opened the page, so the save runs while slices come.
    const { first } = await openExpenses(`
      document.getElementById('addExpense').click();
      document.querySelector('#modalForm [name="title"]').value = 'saved while drawing';
      document.querySelector('#modalForm [name="amount"]').value = '77';
      document.getElementById('modalForm').requestSubmit();`);
    assert.ok(first < ROWS - 1);
    await dialogClosed(page);
    const doc = await storedWhen(host, (d) => d.expenses.length === ROWS, 'the new expense');
    assert.equal(doc.expenses[0].title, 'saved while drawing');
    await complete(ROWS);
    assert.equal(await rows().first().locator('td').nth(2).innerText(), 'saved while drawing');
    assert.equal(await rowOf(title(ROWS - 1)).count(), 1, 'every row once');
  });

  test('cards drawn in slices: each once, in order, with its picture; a late one answers its buttons', async () => {
    const cards = page.locator('#batchCards .stock-card');
    const first = await page.evaluate(() => {
      document.querySelector('#sidebar [data-page="dashboard"]').click();
      document.querySelector('#sidebar [data-page="batches"]').click();
      return document.querySelectorAll('#batchCards .stock-card').length;
    });
    assert.ok(first > 0 && first < BATCHES, `first screen of ${first} cards`);
    await waitFor(async () => (await cards.count()) === BATCHES, `${BATCHES} cards drawn`, 20000);
    const ids = await cards.evaluateAll((all) => all.map((c) => c.dataset.batch));
    assert.deepEqual(ids, (await host.readState()).batches.map((b) => b.id));
    const pictures = await cards.evaluateAll((all) => all.map((c) => c.querySelector('img').getAttribute('src')));
    assert.deepEqual(
      [pictures[0], pictures[PHOTO_AT], pictures.at(-1)],
      ['login-poultry.webp', PHOTO, 'login-poultry.webp'],
    );
    await cards.last().locator('[data-act="edit"]').click();
    assert.equal(await page.locator('#modalForm [name="batchNo"]').inputValue(), batchNo(BATCHES - 1));
    await page.locator('#modalCancel').click();
    await dialogClosed(page);
  });
});
