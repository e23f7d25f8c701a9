// The expenses page: its three figures, the table of expenses and the expense form.
import { TablePage } from './records.mjs';

export class ExpensesPage extends TablePage {
  constructor(page) {
    super(page, { id: 'expenses', table: 'expenseTable', add: 'addExpense' });
  }

  /** Each figure card as [label, value, line under it]. */
  stats() {
    return this.page.$$eval('#expenseStats .stat', (cards) =>
      cards.map((c) => [...c.children].slice(0, 3).map((el) => el.textContent.trim())),
    );
  }
}
