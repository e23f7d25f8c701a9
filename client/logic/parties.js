// Customers and suppliers as their pages list them and their forms save them. Document in, plain values out.
// Nothing about a party's money is stored on the party: the totals and dues here come from the sales,
// purchases and payments each time.
import { farmFigures } from './derived.js';
import { SUPPLIER_TYPES } from './document.js';
import { TEXT, fromForm } from './record.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./document.js').Customer} Customer */
/** @typedef {import('./document.js').Supplier} Supplier */
/** @typedef {import('./derived.js').FarmFigures} FarmFigures */

/** The fields each form edits, in the order the form shows them. All are text. */
export const CUSTOMER_FIELDS = Object.freeze(['name', 'phone', 'address', 'note']);
export const SUPPLIER_FIELDS = Object.freeze(['name', 'type', 'phone', 'address', 'note']);

/** The supplier type a new supplier starts with. */
export const NEW_SUPPLIER_TYPE = SUPPLIER_TYPES[1];

const dash = (v) => v || '—';

/** What a new customer's form starts from. */
export function customerDefaults() {
  return { name: '', phone: '', address: '', note: '' };
}

/** What a new supplier's form starts from. */
export function supplierDefaults() {
  return { name: '', type: NEW_SUPPLIER_TYPE, phone: '', address: '', note: '' };
}

/**
 * The customer list rows, in stored order: what each bought in all and what each still owes.
 * @param {FarmDoc} doc
 * @param {FarmFigures} [fig]  the figures of doc
 */
export function customerRows(doc, fig = farmFigures(doc)) {
  return doc.customers.map(customerRow(fig));
}

/**
 * A customer's list row from the farm's figures.
 * @param {FarmFigures} fig
 * @returns {(c: Customer) => object}
 */
export const customerRow = (fig) => (c) => ({
  id: c.id,
  name: c.name,
  phone: dash(c.phone),
  address: dash(c.address),
  bought: fig.customerBought(c.id),
  due: fig.customerDue(c.id),
});

/**
 * The supplier list rows, in stored order, with what the farm still owes each.
 * @param {FarmDoc} doc
 * @param {FarmFigures} [fig]  the figures of doc
 */
export function supplierRows(doc, fig = farmFigures(doc)) {
  return doc.suppliers.map(supplierRow(fig));
}

/**
 * A supplier's list row from the farm's figures.
 * @param {FarmFigures} fig
 * @returns {(s: Supplier) => object}
 */
export const supplierRow = (fig) => (s) => ({
  id: s.id,
  name: s.name,
  type: dash(s.type),
  phone: dash(s.phone),
  address: dash(s.address),
  due: fig.supplierDue(s.id),
});

// The stored party (or the defaults) with the form's texts over it, kept exactly as typed.
const partyRecord = (fields, defaults, old, form, id) =>
  fromForm(old ?? defaults(), form, { id, ...Object.fromEntries(fields.map((name) => [name, TEXT])) });

/**
 * The customer to store.
 * @param {Partial<Customer>|undefined} old
 * @param {{get(name: string): unknown}} form  the form's values by field name
 * @param {string} id
 * @returns {Customer}
 */
export const customerRecord = (old, form, id) => partyRecord(CUSTOMER_FIELDS, customerDefaults, old, form, id);

/**
 * The supplier to store.
 * @param {Partial<Supplier>|undefined} old
 * @param {{get(name: string): unknown}} form  the form's values by field name
 * @param {string} id
 * @returns {Supplier}
 */
export const supplierRecord = (old, form, id) => partyRecord(SUPPLIER_FIELDS, supplierDefaults, old, form, id);
