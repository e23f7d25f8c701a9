// The medicine and vaccine page: a stock card per item with its category and expiry date, the newest
// purchases (quantities only) and treatments, and the item, purchase and treatment forms.
import { MEDICINE_CATEGORIES } from '../logic/document.js';
import {
  MEDICINE,
  medicineCards,
  medicineItemDefaults,
  medicineItemRecord,
  medicinePurchaseLines,
  treatmentLines,
} from '../logic/medicine.js';
import { field, selectField, textareaField } from '../ui/framework.js';
import { ITEM, PURCHASE, USE, stockPage } from './stock.js';

const ITEM_LABEL = 'ওষুধ/ভ্যাকসিন';

const page = stockPage({
  store: MEDICINE,
  cardsId: 'medicineCards',
  cards: medicineCards,
  actions: {
    [ITEM]: ['addMedicine', '+ ওষুধ/ভ্যাকসিন'],
    [PURCHASE]: ['buyMedicine', '+ ক্রয়'],
    [USE]: ['useMedicine', '+ প্রয়োগ'],
  },
  lists: {
    [PURCHASE]: ['medicinePurchaseList', 'সাম্প্রতিক ক্রয়', medicinePurchaseLines],
    [USE]: ['treatmentList', 'ভ্যাকসিন/চিকিৎসা', treatmentLines],
  },
  forms: {
    [ITEM]: {
      titles: ['ওষুধ/ভ্যাকসিন যোগ', 'ওষুধ সম্পাদনা'],
      defaults: medicineItemDefaults,
      record: medicineItemRecord,
      body: (start) => [
        field('নাম', 'name', start.name),
        selectField('ক্যাটাগরি', 'category', MEDICINE_CATEGORIES, start.category),
        field('ইউনিট', 'unit', start.unit),
        field('ওপেনিং স্টক', 'openingStock', start.openingStock, 'number'),
        field('Low Stock সীমা', 'minStock', start.minStock, 'number'),
        field('মেয়াদ', 'expiry', start.expiry, 'date'),
        textareaField('নোট', 'note', start.note),
      ],
    },
    [PURCHASE]: { titles: ['ওষুধ/ভ্যাকসিন ক্রয়', 'ওষুধ ক্রয় সম্পাদনা'], item: ITEM_LABEL },
    [USE]: {
      titles: ['ওষুধ/ভ্যাকসিন প্রয়োগ', 'চিকিৎসা সম্পাদনা'],
      item: ITEM_LABEL,
      quantity: 'পরিমাণ',
      texts: [
        ['reason', 'কারণ/রুটিন'],
        ['doctor', 'ডাক্তার/পরামর্শক'],
      ],
    },
  },
});

export const renderMedicine = page.render;
export const medicineItemForm = page.forms[ITEM];
export const medicinePurchaseForm = page.forms[PURCHASE];
export const treatmentForm = page.forms[USE];
export const medicineRowActions = page.rowActions;
