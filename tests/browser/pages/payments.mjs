// The payments page: the two due cards, the table of payments and the payment form.
import { TablePage } from './records.mjs';

export class PaymentsPage extends TablePage {
  constructor(page) {
    super(page, { id: 'payments', table: 'paymentTable', add: 'addPayment' });
    this.dueCards = { customers: page.locator('#customerDues'), suppliers: page.locator('#supplierDues') };
  }

  /** A due card's lines as [name, due], or its empty-state text when it has no lines. */
  dues(kind) {
    return this.dueCards[kind].evaluate((card) => {
      const lines = [...card.querySelectorAll('.reportline')];
      if (!lines.length) return card.querySelector('.empty')?.textContent;
      return lines.map((l) => [l.firstElementChild.textContent, l.querySelector('b').textContent]);
    });
  }

  /** The party list of the open form as [value, label], and the value selected. */
  partyChoices() {
    return this.field('partyKey').evaluate((select) => ({
      options: [...select.options].map((o) => [o.value, o.textContent]),
      selected: select.value,
    }));
  }
}
