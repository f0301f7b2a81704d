import { dayRange } from "../../domain/dates";
import { DomainError } from "../../domain/errors";
import { defineActions } from "../actions/actionContext";
import { readDayStartMinute } from "../shop/readShopSettings";
import { cashierSales } from "./cashierSales";
import { cashierForUi, reportForUi } from "./reportForUi";
import { salesReport } from "./salesReport";

const DAY_SHAPE = /^\d{4}-\d{2}-\d{2}$/;

export const reportActions = defineActions({
  async getReport(payload: { period?: unknown; day?: unknown }, { db, now }) {
    return reportForUi(await salesReport(db, { period: payload.period, day: payload.day, now }));
  },

  async getCashierSales(payload: { day?: unknown }, { db }) {
    if (typeof payload.day !== "string" || !DAY_SHAPE.test(payload.day))
      throw new DomainError("INVALID", "اختر يومًا");
    const { from, to } = dayRange(payload.day, payload.day, await readDayStartMinute(db));
    return (await cashierSales(db, { from: from!, to: to! })).map(cashierForUi);
  },
});
