// The medicine and vaccine page: a stock card per item with its category and expiry date, the newest
// purchases (quantities only) and treatments, and the item, purchase and treatment forms.
import { state, figures } from '../app/state.js';
import { MEDICINE_CATEGORIES } from '../logic/document.js';
import {
  MEDICINE,
  medicineCards,
  medicineItemDefaults,
  medicineItemRecord,
  medicinePurchaseLines,
  treatmentLines,
} from '../logic/medicine.js';
import { actionBtn, bindButton, field, selectField, setActions, textareaField } from '../ui/framework.js';
import { byKind, records } from '../ui/records.js';
import { ITEM, PURCHASE, USE, purchaseRecords, recentList, stockCard, useRecords } from './stock.js';

const ITEM_LABEL = 'ওষুধ/ভ্যাকসিন';

const items = records('medicines', {
  titles: ['ওষুধ/ভ্যাকসিন যোগ', 'ওষুধ সম্পাদনা'],
  start: medicineItemDefaults,
  fields: (start) => [
    field('নাম', 'name', start.name),
    selectField('ক্যাটাগরি', 'category', MEDICINE_CATEGORIES, start.category),
    field('ইউনিট', 'unit', start.unit),
    field('ওপেনিং স্টক', 'openingStock', start.openingStock, 'number'),
    field('Low Stock সীমা', 'minStock', start.minStock, 'number'),
    field('মেয়াদ', 'expiry', start.expiry, 'date'),
    textareaField('নোট', 'note', start.note),
  ],
  record: medicineItemRecord,
});
const purchases = purchaseRecords(MEDICINE, ['ওষুধ/ভ্যাকসিন ক্রয়', 'ওষুধ ক্রয় সম্পাদনা'], ITEM_LABEL);
const treatments = useRecords(MEDICINE, ['ওষুধ/ভ্যাকসিন প্রয়োগ', 'চিকিৎসা সম্পাদনা'], {
  item: ITEM_LABEL,
  quantity: 'পরিমাণ',
  texts: [
    ['reason', 'কারণ/রুটিন'],
    ['doctor', 'ডাক্তার/পরামর্শক'],
  ],
});

export function renderMedicine(c) {
  setActions(
    actionBtn('addMedicine', '+ ওষুধ/ভ্যাকসিন') +
      actionBtn('buyMedicine', '+ ক্রয়', 'secondary') +
      actionBtn('useMedicine', '+ প্রয়োগ', 'secondary'),
  );
  const bought = recentList('medicinePurchaseList', 'সাম্প্রতিক ক্রয়', PURCHASE, medicinePurchaseLines(state));
  const given = recentList('treatmentList', 'ভ্যাকসিন/চিকিৎসা', USE, treatmentLines(state));
  const cards = medicineCards(state, figures()).map(stockCard).join('');
  c.innerHTML = `<div class="grid g3" id="medicineCards">${cards}</div>
<div class="grid g2" style="margin-top:10px">${bought}${given}</div>`;
  bindButton('addMedicine', () => medicineItemForm());
  bindButton('buyMedicine', () => medicinePurchaseForm());
  bindButton('useMedicine', () => treatmentForm());
}

export const medicineItemForm = items.form;
export const medicinePurchaseForm = purchases.form;
export const treatmentForm = treatments.form;
export const medicineRowActions = byKind({ [ITEM]: items, [PURCHASE]: purchases, [USE]: treatments });
