import { useMemo, useState } from "react";
import { readClientRows, readProductRows } from "../../domain/sheets/candidateRows";
import { findHeaderRow, type ColumnMap } from "../../domain/sheets/headerRow";
import type { ImportKind } from "../../domain/sheets/headerSynonyms";
import { readSheetFile } from "../../domain/sheets/readSheetFile";
import type { SheetRows } from "../../domain/sheets/sheetRows";
import { failureText } from "../products/productsPageProps";

export interface LoadedSheet {
  name: string;
  rows: SheetRows;
}

const NO_HEADER = "لم أتعرّف على أسماء الأعمدة. اختر سطر العناوين ثم الأعمدة بنفسك.";

/** The picked file, its header row and columns, and the candidates they give, for one kind. */
export function useSheetImport(notify: (text: string, type?: "ok" | "err") => void) {
  const [kind, setKind] = useState<ImportKind>("products");
  const [sheet, setSheet] = useState<LoadedSheet | null>(null);
  const [headerIndex, setHeaderIndex] = useState(0);
  const [columns, setColumns] = useState<ColumnMap>({});
  const [note, setNote] = useState("");

  const guess = (rows: SheetRows, forKind: ImportKind) => {
    const found = findHeaderRow(rows, forKind);
    setHeaderIndex(found.index >= 0 ? found.index : 0);
    setColumns(found.index >= 0 ? found.columns : {});
    setNote(found.index >= 0 ? "" : NO_HEADER);
  };

  const chooseKind = (next: ImportKind) => {
    setKind(next);
    if (sheet) guess(sheet.rows, next);
  };

  const load = async (file: File) => {
    try {
      const rows = await readSheetFile(new Uint8Array(await file.arrayBuffer()));
      if (rows.length === 0) throw new Error("الملف فارغ");
      setSheet({ name: file.name, rows });
      guess(rows, kind);
    } catch (error) {
      setSheet(null);
      notify(failureText(error, "تعذّرت قراءة الملف"), "err");
    }
  };

  const candidates = useMemo(() => {
    if (!sheet || columns.name === undefined) return null;
    return kind === "products"
      ? readProductRows(sheet.rows, headerIndex, columns)
      : readClientRows(sheet.rows, headerIndex, columns);
  }, [sheet, kind, headerIndex, columns]);

  return {
    kind,
    chooseKind,
    sheet,
    load,
    drop: () => setSheet(null),
    headerIndex,
    setHeaderIndex,
    columns,
    setColumns,
    note,
    candidates,
  };
}
