// Payments as the payments page shows them and the payment form saves them. Document in, plain values out.
// A payment never touches the sale or purchase behind a debt: it only lowers its party's computed due.
import { today } from './values.js';
import { farmFigures } from './derived.js';
import { PAYMENT_FROM_CUSTOMER, PAYMENT_METHODS, PAYMENT_TO_SUPPLIER } from './document.js';
import { NUMBER, TEXT, find, fromForm } from './record.js';

/** @typedef {import('./document.js').FarmDoc} FarmDoc */
/** @typedef {import('./document.js').Payment} Payment */
/** @typedef {import('./derived.js').FarmFigures} FarmFigures */

export const NO_PARTY = 'পার্টি নির্বাচন করুন';

/** The value of one choice of the party list: the payment's type, a colon and the party's id. */
export const partyKey = (type, partyId) => `${type}:${partyId}`;

/**
 * The party list of the form: every customer (money received), then every supplier (money paid), each as
 * [partyKey, label], in collection order.
 * @param {FarmDoc} doc
 * @returns {[string, string][]}
 */
export function partyChoices(doc) {
  /** @type {(value: string, label: string) => [string, string]} */
  const choice = (value, label) => [value, label];
  return [
    ...doc.customers.map((c) => choice(partyKey(PAYMENT_FROM_CUSTOMER, c.id), `ক্রেতা থেকে আদায়: ${c.name}`)),
    ...doc.suppliers.map((s) => choice(partyKey(PAYMENT_TO_SUPPLIER, s.id), `সাপ্লায়ারকে পরিশোধ: ${s.name}`)),
  ];
}

/**
 * The choice a form opens with: the payment's own party when the list holds it, else the first choice (a
 * deleted party, or no customer for a new payment), else none.
 * @param {[string, string][]} choices
 * @param {string} type
 * @param {string} partyId
 */
export function chosenParty(choices, type, partyId) {
  const key = partyKey(type, partyId);
  return choices.some(([value]) => value === key) ? key : (choices[0]?.[0] ?? '');
}

/**
 * What a new payment's form starts from: money received from the first customer.
 * @param {FarmDoc} doc
 * @param {string} [day]  today's date
 */
export function paymentDefaults(doc, day = today()) {
  return {
    date: day,
    type: PAYMENT_FROM_CUSTOMER,
    partyId: doc.customers[0]?.id ?? '',
    amount: 0,
    method: PAYMENT_METHODS[0],
    note: '',
  };
}

/**
 * The payment to store: the stored record with the form's values over it, so fields the form does not show
 * survive. The party's name is copied now. Refuses, with NO_PARTY, a choice that names no existing party.
 * @param {FarmDoc} doc
 * @param {Partial<Payment>|undefined} old
 * @param {{get(name: string): unknown}} form  the form's values by field name
 * @param {string} id
 * @returns {Payment}
 */
export function paymentRecord(doc, old, form, id) {
  const key = String(form.get('partyKey') ?? '');
  const colon = key.indexOf(':');
  const type = colon < 0 ? '' : key.slice(0, colon);
  const partyId = colon < 0 ? '' : key.slice(colon + 1);
  const party = type ? find(type === PAYMENT_FROM_CUSTOMER ? doc.customers : doc.suppliers, partyId) : undefined;
  if (!party) throw new Error(NO_PARTY);
  return fromForm(old, form, {
    id,
    date: TEXT,
    type,
    partyId,
    party: party.name,
    amount: NUMBER,
    method: TEXT,
    note: TEXT,
  });
}

/**
 * The parties that still owe the farm or are owed by it, each list in its collection's order, with the due.
 * @param {FarmDoc} doc
 * @param {FarmFigures} [fig]  the figures of doc
 */
export function openDues(doc, fig = farmFigures(doc)) {
  const owing = (list, due) =>
    list.map((p) => ({ id: p.id, name: p.name, due: due(p.id) })).filter((p) => p.due > 0);
  return {
    customers: owing(doc.customers, (id) => fig.customerDue(id)),
    suppliers: owing(doc.suppliers, (id) => fig.supplierDue(id)),
  };
}

/** How the list names a payment's direction: anything but a customer's payment is money paid out. */
export const paymentKind = (type) => (type === PAYMENT_FROM_CUSTOMER ? 'ক্রেতার কাছ থেকে' : 'সাপ্লায়ারকে');

/**
 * The list rows, in stored order.
 * @param {FarmDoc} doc
 */
export function paymentRows(doc) {
  return doc.payments.map(paymentRow);
}

/**
 * A payment's list row.
 * @param {Payment} p
 */
export function paymentRow(p) {
  return {
    id: p.id,
    date: p.date,
    kind: paymentKind(p.type),
    party: p.party,
    amount: p.amount,
    method: p.method,
    note: p.note || '—',
  };
}
