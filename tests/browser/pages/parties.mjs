// The customers and suppliers pages: a table of parties and the party form.
import { TablePage } from './records.mjs';

export const customersPage = (page) => new TablePage(page, { id: 'customers', table: 'customerTable', add: 'addCustomer' });
export const suppliersPage = (page) => new TablePage(page, { id: 'suppliers', table: 'supplierTable', add: 'addSupplier' });
