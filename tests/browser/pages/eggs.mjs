// The egg production page: its figures, its table and the egg form.
import { TablePage } from './records.mjs';

export class EggsPage extends TablePage {
  constructor(page) {
    super(page, { id: 'eggs', table: 'eggTable', add: 'addEgg' });
  }

  /** Each figure card above the table as [label, value, line under it]. */
  stats() {
    return this.page.$$eval('#eggStats .stat', (cards) =>
      cards.map((c) => [...c.children].slice(0, 3).map((el) => el.textContent.trim())),
    );
  }
}
