// The feed page: a stock card per feed item with its low limit, the newest purchases with their totals and
// the newest usage in kilograms, and the item, purchase and usage forms.
import { state, figures } from '../app/state.js';
import { FEED_UNITS } from '../logic/document.js';
import { FEED, feedCards, feedItemDefaults, feedItemRecord, feedPurchaseLines, feedUseLines } from '../logic/feed.js';
import { actionBtn, bindButton, field, selectField, setActions, textareaField } from '../ui/framework.js';
import { byKind, records } from '../ui/records.js';
import { ITEM, PURCHASE, USE, purchaseRecords, recentList, stockCard, useRecords } from './stock.js';

const items = records('feeds', {
  titles: ['ফিড আইটেম যোগ', 'ফিড আইটেম সম্পাদনা'],
  start: feedItemDefaults,
  fields: (start) => [
    field('ফিডের নাম', 'name', start.name),
    field('ব্র্যান্ড', 'brand', start.brand),
    selectField('ইউনিট', 'unit', FEED_UNITS, start.unit),
    field('ওপেনিং স্টক', 'openingStock', start.openingStock, 'number'),
    field('Low Stock সীমা', 'minStock', start.minStock, 'number'),
    textareaField('নোট', 'note', start.note),
  ],
  record: feedItemRecord,
});
const purchases = purchaseRecords(FEED, ['ফিড ক্রয়', 'ফিড ক্রয় সম্পাদনা'], 'ফিড');
const uses = useRecords(FEED, ['ফিড ব্যবহার', 'ফিড ব্যবহার সম্পাদনা'], {
  item: 'ফিড',
  quantity: 'ব্যবহার পরিমাণ (কেজি)',
  texts: [],
});

export function renderFeed(c) {
  setActions(
    actionBtn('addFeed', '+ ফিড আইটেম') +
      actionBtn('buyFeed', '+ ফিড ক্রয়', 'secondary') +
      actionBtn('useFeed', '+ ফিড ব্যবহার', 'secondary'),
  );
  const bought = recentList('feedPurchaseList', 'সাম্প্রতিক ফিড ক্রয়', PURCHASE, feedPurchaseLines(state));
  const used = recentList('feedUseList', 'সাম্প্রতিক ফিড ব্যবহার', USE, feedUseLines(state));
  const cards = feedCards(state, figures()).map(stockCard).join('');
  c.innerHTML = `<div class="grid g3" id="feedCards">${cards}</div>
<div class="grid g2" style="margin-top:10px">${bought}${used}</div>`;
  bindButton('addFeed', () => feedItemForm());
  bindButton('buyFeed', () => feedPurchaseForm());
  bindButton('useFeed', () => feedUseForm());
}

export const feedItemForm = items.form;
export const feedPurchaseForm = purchases.form;
export const feedUseForm = uses.form;
export const feedRowActions = byKind({ [ITEM]: items, [PURCHASE]: purchases, [USE]: uses });
