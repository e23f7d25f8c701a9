// The expenses page: its three figures, the table of expenses and the expense form.
import { statCards } from './cards.mjs';
import { TablePage } from './records.mjs';

export class ExpensesPage extends TablePage {
  constructor(page) {
    super(page, { id: 'expenses', table: 'expenseTable', add: 'addExpense' });
  }

  /** Each figure card as [label, value, line under it]. */
  stats() {
    return statCards(this.page, '#expenseStats');
  }
}
