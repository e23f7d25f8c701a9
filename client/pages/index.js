// Every page of the window, by page id: how it draws itself, what its row buttons do and which
// of its forms other parts of the window may open (the quick buttons open new-record forms).
import { empty } from '../ui/framework.js';
import { renderDashboard } from './dashboard.js';
import { renderSheds, shedForm, shedRowActions } from './sheds.js';
import { renderBatches, batchForm, batchRowActions } from './batches.js';
import { renderChicks, chickForm, chickRowActions } from './chicks.js';
import { renderFeed, feedRowActions, feedItemForm, feedPurchaseForm, feedUseForm } from './feed.js';
import {
  renderMedicine,
  medicineRowActions,
  medicineItemForm,
  medicinePurchaseForm,
  treatmentForm,
} from './medicine.js';
import { renderDaily, dailyForm, dailyRowActions } from './daily.js';
import { renderEggs, eggForm, eggRowActions } from './eggs.js';

const SOON = 'এই পাতা শীঘ্রই আসছে';

// A page that is not built yet shows a placeholder instead of an empty content area.
const placeholder = () => ({
  render(el) {
    el.innerHTML = empty(SOON);
  },
});

export const PAGES = {
  dashboard: { render: renderDashboard },
  sheds: { render: renderSheds, rowActions: shedRowActions, forms: { shedForm } },
  batches: { render: renderBatches, rowActions: batchRowActions, forms: { batchForm } },
  chicks: { render: renderChicks, rowActions: chickRowActions, forms: { chickForm } },
  feed: { render: renderFeed, rowActions: feedRowActions, forms: { feedItemForm, feedPurchaseForm, feedUseForm } },
  medicine: {
    render: renderMedicine,
    rowActions: medicineRowActions,
    forms: { medicineItemForm, medicinePurchaseForm, treatmentForm },
  },
  daily: { render: renderDaily, rowActions: dailyRowActions, forms: { dailyForm } },
  eggs: { render: renderEggs, rowActions: eggRowActions, forms: { eggForm } },
  sales: placeholder(),
  customers: placeholder(),
  suppliers: placeholder(),
  payments: placeholder(),
  expenses: placeholder(),
  reports: placeholder(),
  settings: placeholder(),
};
