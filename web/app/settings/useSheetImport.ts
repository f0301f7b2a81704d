import { useEffect, useRef, useState } from "react";
import {
  readClientRowsPaced,
  readProductRowsPaced,
  type CandidateRows,
  type ClientCandidate,
  type ProductCandidate,
} from "../../domain/sheets/candidateRows";
import { findHeaderRow, type ColumnMap } from "../../domain/sheets/headerRow";
import type { ImportKind } from "../../domain/sheets/headerSynonyms";
import { timedPace, type Pace } from "../../domain/sheets/pace";
import { readSheetFile } from "../../domain/sheets/readSheetFile";
import type { SheetRows } from "../../domain/sheets/sheetRows";
import { failureText } from "../products/productsPageProps";
import { yieldToPage } from "./pageTurn";

export interface LoadedSheet {
  name: string;
  rows: SheetRows;
}

export type Candidates = CandidateRows<ProductCandidate> | CandidateRows<ClientCandidate>;

const NO_HEADER = "لم أتعرّف على أسماء الأعمدة. اختر سطر العناوين ثم الأعمدة بنفسك.";

/** Thrown into a reading whose result nobody waits for any more. */
class ReadingDropped extends Error {}

/** A pace that stops its reading once `live` says it is no longer wanted. */
function pageReading(live: () => boolean, progress: (rows: number) => void): Pace {
  return timedPace(async () => {
    await yieldToPage();
    if (!live()) throw new ReadingDropped();
  }, progress);
}

export interface ReadingProgress {
  /** Reading the file's cells, or checking its rows for what can be moved. */
  stage: "file" | "rows";
  rows: number;
}

interface Reading {
  sheet: LoadedSheet;
  kind: ImportKind;
  headerIndex: number;
  columns: ColumnMap;
  found: Candidates;
}

/**
 * The picked file, its header row and columns, and the candidates they give, for one kind. A file
 * of many thousand rows is read in steps, so the window stays alive and shows how far it got.
 */
export function useSheetImport(notify: (text: string, type?: "ok" | "err") => void) {
  const [kind, setKind] = useState<ImportKind>("products");
  const [sheet, setSheet] = useState<LoadedSheet | null>(null);
  const [headerIndex, setHeaderIndex] = useState(0);
  const [columns, setColumns] = useState<ColumnMap>({});
  const [note, setNote] = useState("");
  /** How far the reading of the file, then of its rows, has come; null when at rest. */
  const [progress, setProgress] = useState<ReadingProgress | null>(null);
  // A workbook is gone over more than once: the count shown never goes back.
  const fileRows = (rows: number) =>
    setProgress((shown) => ({ stage: "file", rows: Math.max(rows, shown?.rows ?? 0) }));
  const checkedRows = (rows: number) => setProgress({ stage: "rows", rows });
  const [reading, setReading] = useState<Reading | null>(null);
  // The latest file picked: a file still being read when another is picked is dropped.
  const latestLoad = useRef(0);
  const notifyRef = useRef(notify);
  notifyRef.current = notify;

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
    const load = ++latestLoad.current;
    const current = () => latestLoad.current === load;
    setSheet(null);
    setReading(null);
    setProgress({ stage: "file", rows: 0 });
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const rows = await readSheetFile(bytes, pageReading(current, fileRows));
      if (!current()) return;
      if (rows.length === 0) throw new Error("الملف فارغ");
      setSheet({ name: file.name, rows });
      guess(rows, kind);
    } catch (error) {
      if (!current() || error instanceof ReadingDropped) return;
      setProgress(null);
      notify(failureText(error, "تعذّرت قراءة الملف"), "err");
    }
  };

  useEffect(() => {
    if (!sheet) return;
    if (columns.name === undefined) {
      setProgress(null);
      return;
    }
    let live = true;
    const pace = pageReading(() => live, checkedRows);
    const read = kind === "products" ? readProductRowsPaced : readClientRowsPaced;
    checkedRows(0);
    read(sheet.rows, headerIndex, columns, pace).then(
      (found) => {
        if (!live) return;
        setReading({ sheet, kind, headerIndex, columns, found });
        setProgress(null);
      },
      (error) => {
        if (!live || error instanceof ReadingDropped) return;
        setProgress(null);
        notifyRef.current(failureText(error, "تعذّرت قراءة الملف"), "err");
      },
    );
    return () => {
      live = false;
    };
  }, [sheet, kind, headerIndex, columns]);

  // Only the reading of what is chosen now is shown, never one of an earlier choice.
  const candidates =
    reading &&
    reading.sheet === sheet &&
    reading.kind === kind &&
    reading.headerIndex === headerIndex &&
    reading.columns === columns
      ? reading.found
      : null;

  return {
    kind,
    chooseKind,
    sheet,
    load,
    drop: () => {
      latestLoad.current++;
      setSheet(null);
      setReading(null);
      setProgress(null);
    },
    headerIndex,
    setHeaderIndex,
    columns,
    setColumns,
    note,
    progress,
    candidates,
  };
}
