// The feed page: its stock cards, its two recent lists and the item, purchase and usage forms. StockPage
// serves the medicine page as well, which is laid out the same way.
import { fillForm, submitForm, confirmClick } from './records.mjs';

export const ERROR_TOAST = '#toast.error:not(.hidden)';

/** A stored value that would run script if it ever reached the page as markup. */
export const XSS = '<img src=x onerror=window.__xss=1>';

/** The form of an id made for a new record: the prefix, the time and five random digits. */
export const newId = (prefix) => new RegExp(`^${prefix}-[0-9a-z]+-[0-9a-z]{5}$`);

export class StockPage {
  /**
   * @param {import('playwright-core').Page} page
   * @param {{id: string, cards: string, purchase: string, use: string,
   *   actions: {item: string, purchase: string, use: string}}} ids
   *   the page id, the element ids of the card grid and of the two lists, and the ids of the action buttons
   */
  constructor(page, ids) {
    this.page = page;
    this.ids = ids;
    this.cards = page.locator(`#${ids.cards} .stock-card`);
    this.lists = {
      purchase: page.locator(`#${ids.purchase}`),
      use: page.locator(`#${ids.use}`),
    };
  }

  open() {
    return this.page.locator(`#sidebar .navbtn[data-page="${this.ids.id}"]`).click();
  }

  card(name) {
    return this.cards.filter({ has: this.page.locator('b', { hasText: name }) });
  }

  /** The card's texts above its buttons, one entry per line the user sees. */
  async cardLines(name) {
    const text = await this.card(name).innerText();
    return text
      .split('\n')
      .map((l) => l.trim())
      .filter((l) => l && l !== 'এডিট' && l !== 'ডিলিট');
  }

  isLow(name) {
    return this.card(name).evaluate((el) => el.classList.contains('low'));
  }

  /** The rows of a recent list (`purchase` or `use`) as [left text, bold figure]. */
  lineTexts(kind) {
    return this.lists[kind]
      .locator('.reportline')
      .evaluateAll((rows) => rows.map((r) => [r.firstElementChild.textContent, r.querySelector('b').textContent]));
  }

  line(kind, text) {
    return this.lists[kind].locator('.reportline').filter({ hasText: text });
  }

  /** The card (kind `item`) or list row holding `text`. */
  holder(kind, text) {
    return kind === 'item' ? this.card(text) : this.line(kind, text);
  }

  /** Opens the new-record form of `kind`, fills it and saves. */
  async add(kind, values) {
    await this.page.locator(`#${this.ids.actions[kind]}`).click();
    await fillForm(this.page, values);
    await submitForm(this.page);
  }

  async edit(kind, text, values) {
    await this.holder(kind, text).locator('[data-act="edit"]').click();
    await fillForm(this.page, values);
    await submitForm(this.page);
  }

  remove(kind, text) {
    return confirmClick(this.page, this.holder(kind, text).locator('[data-act="delete"]'));
  }
}

export class FeedPage extends StockPage {
  constructor(page) {
    super(page, {
      id: 'feed',
      cards: 'feedCards',
      purchase: 'feedPurchaseList',
      use: 'feedUseList',
      actions: { item: 'addFeed', purchase: 'buyFeed', use: 'useFeed' },
    });
  }
}
