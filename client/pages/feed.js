// The feed page: a stock card per feed item with its low limit, the newest purchases with their totals and
// the newest usage in kilograms, and the item, purchase and usage forms.
import { FEED_UNITS } from '../logic/document.js';
import { FEED, feedCards, feedItemDefaults, feedItemRecord, feedPurchaseLines, feedUseLines } from '../logic/feed.js';
import { field, selectField, textareaField } from '../ui/framework.js';
import { ITEM, PURCHASE, USE, stockPage } from './stock.js';

const page = stockPage({
  store: FEED,
  cardsId: 'feedCards',
  cards: feedCards,
  actions: {
    [ITEM]: ['addFeed', '+ ফিড আইটেম'],
    [PURCHASE]: ['buyFeed', '+ ফিড ক্রয়'],
    [USE]: ['useFeed', '+ ফিড ব্যবহার'],
  },
  lists: {
    [PURCHASE]: ['feedPurchaseList', 'সাম্প্রতিক ফিড ক্রয়', feedPurchaseLines],
    [USE]: ['feedUseList', 'সাম্প্রতিক ফিড ব্যবহার', feedUseLines],
  },
  forms: {
    [ITEM]: {
      titles: ['ফিড আইটেম যোগ', 'ফিড আইটেম সম্পাদনা'],
      defaults: feedItemDefaults,
      record: feedItemRecord,
      body: (start) => [
        field('ফিডের নাম', 'name', start.name),
        field('ব্র্যান্ড', 'brand', start.brand),
        selectField('ইউনিট', 'unit', FEED_UNITS, start.unit),
        field('ওপেনিং স্টক', 'openingStock', start.openingStock, 'number'),
        field('Low Stock সীমা', 'minStock', start.minStock, 'number'),
        textareaField('নোট', 'note', start.note),
      ],
    },
    [PURCHASE]: { titles: ['ফিড ক্রয়', 'ফিড ক্রয় সম্পাদনা'], item: 'ফিড' },
    [USE]: {
      titles: ['ফিড ব্যবহার', 'ফিড ব্যবহার সম্পাদনা'],
      item: 'ফিড',
      quantity: 'ব্যবহার পরিমাণ (কেজি)',
      texts: [],
    },
  },
});

export const renderFeed = page.render;
export const feedItemForm = page.forms[ITEM];
export const feedPurchaseForm = page.forms[PURCHASE];
export const feedUseForm = page.forms[USE];
export const feedRowActions = page.rowActions;
