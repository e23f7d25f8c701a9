// Every page of the window, by page id: how it draws itself, what its row buttons do, which of its
// forms other parts of the window may open (the quick buttons open new-record forms) and which lists
// it offers as CSV files (the shell adds their buttons).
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
import { renderSales, saleForm, saleRowActions } from './sales.js';
import { renderCustomers, customerForm, customerRowActions } from './customers.js';
import { renderSuppliers, supplierForm, supplierRowActions } from './suppliers.js';
import { renderPayments, paymentForm, paymentRowActions } from './payments.js';
import { renderExpenses, expenseForm, expenseRowActions } from './expenses.js';
import { renderReports } from './reports.js';
import { renderSettings } from './settings.js';

export const PAGES = {
  dashboard: { render: renderDashboard },
  sheds: { render: renderSheds, rowActions: shedRowActions, forms: { shedForm }, csv: ['sheds'] },
  batches: { render: renderBatches, rowActions: batchRowActions, forms: { batchForm }, csv: ['batches'] },
  chicks: { render: renderChicks, rowActions: chickRowActions, forms: { chickForm }, csv: ['chickPurchases'] },
  feed: {
    render: renderFeed,
    rowActions: feedRowActions,
    forms: { feedItemForm, feedPurchaseForm, feedUseForm },
    csv: ['feeds', 'feedPurchases', 'feedUsage'],
  },
  medicine: {
    render: renderMedicine,
    rowActions: medicineRowActions,
    forms: { medicineItemForm, medicinePurchaseForm, treatmentForm },
    csv: ['medicines', 'medicinePurchases', 'treatments'],
  },
  daily: { render: renderDaily, rowActions: dailyRowActions, forms: { dailyForm }, csv: ['daily'] },
  eggs: { render: renderEggs, rowActions: eggRowActions, forms: { eggForm }, csv: ['eggs'] },
  sales: { render: renderSales, rowActions: saleRowActions, forms: { saleForm } },
  customers: { render: renderCustomers, rowActions: customerRowActions, forms: { customerForm }, csv: ['customers'] },
  suppliers: { render: renderSuppliers, rowActions: supplierRowActions, forms: { supplierForm }, csv: ['suppliers'] },
  payments: { render: renderPayments, rowActions: paymentRowActions, forms: { paymentForm }, csv: ['payments'] },
  expenses: { render: renderExpenses, rowActions: expenseRowActions, forms: { expenseForm }, csv: ['expenses'] },
  reports: { render: renderReports },
  // The settings page is a form of its own: another window's save must not redraw away what is typed there.
  settings: { render: renderSettings, keepsInput: true },
};
