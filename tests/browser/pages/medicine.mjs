// The medicine and vaccine page: laid out as the feed page, with treatments for usage.
import { StockPage } from './feed.mjs';

export { ERROR_TOAST, XSS, newId } from './feed.mjs';

export class MedicinePage extends StockPage {
  constructor(page) {
    super(page, {
      id: 'medicine',
      cards: 'medicineCards',
      purchase: 'medicinePurchaseList',
      use: 'treatmentList',
      actions: { item: 'addMedicine', purchase: 'buyMedicine', use: 'useMedicine' },
    });
  }
}
