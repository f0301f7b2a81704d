import { useCallback, useEffect, useState } from "react";
import type { ShopSnapshot } from "../../backend/backups/shopSnapshots";
import { errorText } from "../../backend/errorText";
import * as pageHost from "../host";
import { createPlatform } from "../platform";
import {
  findStartSnapshots,
  newestSound,
  restoreAtStart,
  setSnapshotsAside,
  type StartFiles,
} from "../startRestore";

export type StartWork =
  | { kind: "idle" }
  | { kind: "busy"; words: string }
  | { kind: "done"; words: string }
  | { kind: "failed"; words: string; detail: string };

const RELOAD_AFTER_MS = 900;

async function pageFiles(): Promise<StartFiles> {
  return { host: pageHost, platform: await createPlatform(pageHost), now: Date.now };
}

/** The start screens' way to the host's file commands: the shop's snapshots and the restore. */
export function useStartRestore(given: ShopSnapshot[] | null, reload = () => location.reload()) {
  const [files, setFiles] = useState<StartFiles | null>(null);
  const [snapshots, setSnapshots] = useState<ShopSnapshot[] | null>(given);
  const [work, setWork] = useState<StartWork>({ kind: "idle" });

  useEffect(() => {
    let live = true;
    pageFiles()
      .then(async (made) => {
        if (!live) return;
        setFiles(made);
        if (given === null) {
          const found = await findStartSnapshots(made);
          if (live) setSnapshots(found);
        }
      })
      .catch((error) => {
        console.error("[dafrel] the start screen could not reach the files", error);
        if (live) setSnapshots([]);
      });
    return () => {
      live = false;
    };
  }, [given]);

  const run = useCallback(
    async (busyWords: string, doneWords: string, job: (files: StartFiles) => Promise<boolean>) => {
      if (files === null) return;
      setWork({ kind: "busy", words: busyWords });
      try {
        if (!(await job(files))) {
          setWork({ kind: "idle" });
          return;
        }
        setWork({ kind: "done", words: doneWords });
        setTimeout(reload, RELOAD_AFTER_MS);
      } catch (error) {
        console.error("[dafrel] the start screen's work failed", error);
        setWork({ kind: "failed", words: "تعذّر ذلك، ولم يتغيّر شيء.", detail: errorText(error) });
      }
    },
    [files, reload],
  );

  const restored = "تمت الاستعادة. يبدأ البرنامج على النسخة المستعادة…";
  return {
    /** Not yet able to act, at work, or done and about to start again: the choices wait. */
    busy: files === null || work.kind === "busy" || work.kind === "done",
    snapshots,
    work,
    restore: (snapshot: ShopSnapshot) =>
      run("جارٍ فحص النسخة واستعادتها…", restored, async (f) => {
        await restoreAtStart(f, snapshot.path);
        return true;
      }),
    restoreNewestSound: () =>
      run("جارٍ البحث عن أحدث نسخة سليمة…", restored, async (f) => {
        const sound = await newestSound(f, snapshots ?? []);
        if (sound === null) throw new Error("لا توجد نسخة سليمة بين النسخ المعروضة");
        await restoreAtStart(f, sound.path);
        return true;
      }),
    restoreFromFile: () =>
      run("جارٍ فحص الملف واستعادته…", restored, async (f) => {
        const picked = await f.platform.pickFile("اختر ملف نسخة Dafrel الاحتياطية", ["db"]);
        if (picked === null) return false;
        await restoreAtStart(f, f.platform.resolve(picked));
        return true;
      }),
    startNewShop: () =>
      run(
        "جارٍ نقل النسخ جانبًا…",
        "نُقلت النسخ جانبًا. يبدأ البرنامج محلًا جديدًا…",
        async (f) => {
          await setSnapshotsAside(f);
          return true;
        },
      ),
  };
}
