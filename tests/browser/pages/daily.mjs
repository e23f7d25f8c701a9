// The daily records page: its table and the daily form.
import { TablePage } from './records.mjs';

export class DailyPage extends TablePage {
  constructor(page) {
    super(page, { id: 'daily', table: 'dailyTable', add: 'addDaily' });
  }
}
