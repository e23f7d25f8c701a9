// The chick purchases page: its table and the purchase form.
import { TablePage } from './records.mjs';

export class ChicksPage extends TablePage {
  constructor(page) {
    super(page, { id: 'chicks', table: 'chickTable', add: 'addChick' });
  }
}
