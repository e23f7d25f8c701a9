// The egg production page: its figures, its table and the egg form.
import { statCards } from './cards.mjs';
import { TablePage } from './records.mjs';

export class EggsPage extends TablePage {
  constructor(page) {
    super(page, { id: 'eggs', table: 'eggTable', add: 'addEgg' });
  }

  /** Each figure card above the table as [label, value, line under it]. */
  stats() {
    return statCards(this.page, '#eggStats');
  }
}
