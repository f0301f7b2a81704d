// The kitchen display: waiting tickets as cards in creation order, the ready ones in a footer,
// a chime and a flash for new and amended tickets. It knows only its client.
import "./kitchen.css";
import { Bell, BellOff, Maximize, Minimize } from "lucide-react";
import {
  startTransition,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
} from "react";
import type { KitchenTicket } from "../../backend/kitchen/kitchenRows";
import type { KitchenClient, KitchenMark, KitchenMessage } from "./kitchenClient";
import {
  keepUnchanged,
  readyTickets,
  sameTickets,
  seenOf,
  ticketsToAnnounce,
  waitingTickets,
  withPendingMarks,
  type PendingMark,
  type SeenTickets,
} from "./kitchenCards";
import { browserAudio, createChime, type Chime } from "./kitchenChime";
import { createKeyGate } from "./kitchenKeys";
import { ReadyFooter } from "./ReadyFooter";
import { TicketGrid } from "./TicketGrid";
import { useCardsDrawn } from "./useCardsDrawn";
import { formatLocal } from "../../domain/localTime";

export const PULL_MS = 20_000;
export const STALE_MS = 65_000;
export const FRESH_MS = 8_000;
export const CLOCK_MS = 15_000;
export const MUTE_KEY = "dafrel.kitchen.muted";

function readMuted(): boolean {
  try {
    return window.localStorage.getItem(MUTE_KEY) === "1";
  } catch {
    return false;
  }
}

function storeMuted(muted: boolean): void {
  try {
    window.localStorage.setItem(MUTE_KEY, muted ? "1" : "0");
  } catch {
    // Without storage the choice lasts as long as the page.
  }
}

const clockText = (now: number) =>
  formatLocal("en-GB", { hour: "2-digit", minute: "2-digit", hour12: false }, now);

export interface KitchenDisplayProps {
  client: KitchenClient | null;
  /** Tests hand in a recording audio context. */
  chime?: Chime;
}

/** The list itself while its tickets stay the same: a list of the same tickets draws nothing. */
function useSteadyList(list: KitchenTicket[]): KitchenTicket[] {
  const kept = useRef(list);
  if (!sameTickets(kept.current, list)) kept.current = list;
  return kept.current;
}

/** Runs `work` once the page has nothing else to do; answers how to call it off. */
function whenIdle(work: () => void): () => void {
  if (typeof requestIdleCallback === "function") {
    const handle = requestIdleCallback(work, { timeout: 5_000 });
    return () => cancelIdleCallback(handle);
  }
  const timer = setTimeout(work, 1_000);
  return () => clearTimeout(timer);
}

export function KitchenDisplay({ client, chime }: KitchenDisplayProps) {
  if (!client) {
    return (
      <main className="kds kds-empty-client">
        <h1>شاشة المطبخ</h1>
        <p>تعمل في برنامج Dafrel على كمبيوتر الكاشير: افتحها من الإعدادات في نافذة البيع.</p>
      </main>
    );
  }
  return <KitchenBoard client={client} chime={chime} />;
}

function KitchenBoard({ client, chime: givenChime }: { client: KitchenClient; chime?: Chime }) {
  const [tickets, setTickets] = useState<KitchenTicket[] | null>(null);
  const [error, setError] = useState<{ code: string; message: string } | null>(null);
  // The last list's arrival is kept aside: the stale warning is read on the clock's tick, and a
  // list that changes nothing then draws nothing at all.
  const lastMessageAt = useRef(0);
  const [stale, setStale] = useState(false);
  const [now, setNow] = useState(() => Date.now());
  const [fresh, setFresh] = useState<ReadonlyMap<string, number>>(new Map());
  const [muted, setMuted] = useState(readMuted);
  const [blocked, setBlocked] = useState(false);
  const [fullscreen, setFullscreen] = useState(false);
  const seen = useRef<SeenTickets | null>(null);
  const pending = useRef(new Map<string, PendingMark>());
  const mutedRef = useRef(muted);
  mutedRef.current = muted;
  // What the screen shows, once drawn. A list or a timer that would change nothing asks for no
  // drawing: each such ask would also break off the drawing of a tap under way.
  const shown = useRef({ tickets, error, stale, fresh });
  useLayoutEffect(() => {
    shown.current = { tickets, error, stale, fresh };
  });
  const chime = useMemo(() => givenChime ?? createChime(browserAudio), [givenChime]);

  const unlock = useCallback(() => {
    void chime.unlock().then((running) => setBlocked(!running));
  }, [chime]);

  const receive = useCallback(
    (message: KitchenMessage) => {
      // The ages and the clock move on the clock's tick, not on each list: a list that brings
      // one change draws that one card, not every card that has just aged a minute.
      const at = Date.now();
      lastMessageAt.current = at;
      if (shown.current.stale) setStale(false);
      if (!message.ok) {
        setError({ code: message.code, message: message.message });
        return;
      }
      if (shown.current.error) setError(null);
      const list = withPendingMarks(
        Array.isArray(message.tickets) ? message.tickets : [],
        pending.current,
      );
      const previous = seen.current;
      const announce = previous ? ticketsToAnnounce(previous, list) : [];
      seen.current = seenOf(list);
      const kept = keepUnchanged(shown.current.tickets, list);
      if (kept !== shown.current.tickets) setTickets(kept);
      if (announce.length === 0) return;
      const outcome = chime.play(mutedRef.current);
      if (outcome === "blocked") {
        setBlocked(true);
        void chime.unlock().then((running) => running && setBlocked(false));
      }
      setFresh((old) => {
        const next = new Map(old);
        for (const key of announce) next.set(key, at);
        return next;
      });
    },
    [chime],
  );

  useEffect(() => {
    const stop = client.subscribe(receive);
    client.pull();
    const timer = setInterval(() => client.pull(), PULL_MS);
    return () => {
      stop();
      clearInterval(timer);
    };
  }, [client, receive]);

  useEffect(() => {
    const timer = setInterval(() => {
      const at = Date.now();
      setNow(at);
      setStale(lastMessageAt.current > 0 && at - lastMessageAt.current > STALE_MS);
    }, CLOCK_MS);
    return () => clearInterval(timer);
  }, []);

  useEffect(() => {
    if (fresh.size === 0) return;
    const timer = setInterval(() => {
      const at = Date.now();
      const over = (since: number) => at - since >= FRESH_MS;
      if (![...shown.current.fresh.values()].some(over)) return;
      setFresh((old) => {
        const next = new Map([...old].filter(([, since]) => at - since < FRESH_MS));
        return next.size === old.size ? old : next;
      });
    }, 500);
    return () => clearInterval(timer);
  }, [fresh.size]);

  useEffect(() => {
    client.fullscreen
      ?.get()
      .then(setFullscreen)
      .catch(() => undefined);
  }, [client]);

  const mark = useCallback(
    (key: string, status: KitchenMark) => {
      const stamp = new Date().toISOString();
      const marking = (t: KitchenTicket) => ({ ...t, status, updated_at: stamp });
      const ticket = shown.current.tickets?.find((t) => t.key === key);
      // A second mark before the first is heard of still waits for the till's ticket to change.
      const was = pending.current.get(key)?.was ?? ticket?.updated_at;
      if (ticket && was) pending.current.set(key, { was, marked: marking(ticket) });
      // Drawn in the frame after the tap's: a slow tablet then handles the touch and draws the
      // board without it in two frames, not in one long one.
      startTransition(() =>
        setTickets((list) => (list ? list.map((t) => (t.key === key ? marking(t) : t)) : list)),
      );
      client.setStatus(key, status).catch(() => {
        pending.current.delete(key);
        client.pull();
      });
    },
    [client],
  );

  const waiting = useSteadyList(useMemo(() => waitingTickets(tickets ?? []), [tickets]));
  const ready = useSteadyList(useMemo(() => readyTickets(tickets ?? []), [tickets]));
  const drawn = useCardsDrawn(waiting.length);
  const opened = tickets !== null && (drawn === Infinity || waiting.length === 0);

  useEffect(() => {
    if (!opened || muted) return;
    return whenIdle(() => chime.prepare());
  }, [opened, muted, chime]);
  const lists = useRef({ waiting, ready });
  lists.current = { waiting, ready };

  useEffect(() => {
    const gate = createKeyGate();
    const onKey = (event: KeyboardEvent) => {
      if (event.ctrlKey || event.altKey || event.metaKey) return;
      const digit = /^[0-9]$/.test(event.key) ? Number(event.key) : null;
      const undo = event.key === "Backspace" || digit === 0;
      const handled = undo || (digit !== null && digit >= 1);
      // Any other one-character key still counts towards a scanner's burst.
      if (!handled && event.key.length !== 1 && event.key !== "Enter") return;
      if (handled) event.preventDefault();
      gate.key(Date.now(), () => {
        const { waiting: w, ready: r } = lists.current;
        if (undo) {
          if (r[0]) mark(r[0].key, "new");
        } else if (digit !== null && digit >= 1 && w[digit - 1]) {
          mark(w[digit - 1]!.key, "ready");
        }
      });
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
      gate.stop();
    };
  }, [mark]);

  const toggleMute = () => {
    const next = !muted;
    storeMuted(next);
    setMuted(next);
    if (!next) unlock();
  };

  const toggleFullscreen = async () => {
    const wanted = !fullscreen;
    await client.fullscreen?.set(wanted).catch(() => undefined);
    const actual = await client.fullscreen?.get().catch(() => wanted);
    setFullscreen(actual ?? wanted);
  };

  // Drawn again only when they change: a list or a tap draws the bar's icons and clock as they were.
  const clock = useMemo(() => clockText(now), [now]);
  const muteIcon = useMemo(
    () => (muted ? <BellOff aria-hidden="true" /> : <Bell aria-hidden="true" />),
    [muted],
  );
  const fullscreenIcon = useMemo(
    () => (fullscreen ? <Minimize aria-hidden="true" /> : <Maximize aria-hidden="true" />),
    [fullscreen],
  );

  return (
    <main className="kds">
      <header className="kds-bar">
        <h1>المطبخ</h1>
        {waiting.length > 0 && (
          <span className="kds-count" aria-live="polite">
            بالانتظار: {waiting.length}
          </span>
        )}
        {stale && <span className="kds-warn">لا تصل الطلبات من نافذة البيع</span>}
        {error && <span className="kds-warn">{error.message || "تعذّر جلب الطلبات"}</span>}
        <span className="kds-spacer" />
        {blocked && !muted && (
          <button type="button" className="kds-unlock" onClick={unlock}>
            شغّل صوت الطلبات
          </button>
        )}
        <button
          type="button"
          className="kds-icon"
          aria-label={muted ? "تشغيل صوت الطلبات" : "كتم صوت الطلبات"}
          title={muted ? "الصوت مكتوم" : "صوت الطلبات يعمل"}
          onClick={toggleMute}
        >
          {muteIcon}
        </button>
        {client.fullscreen && (
          <button
            type="button"
            className="kds-icon"
            aria-label={fullscreen ? "الخروج من ملء الشاشة" : "ملء الشاشة"}
            onClick={() => void toggleFullscreen()}
          >
            {fullscreenIcon}
          </button>
        )}
        <span className="kds-clock">{clock}</span>
      </header>
      {tickets === null ? (
        <p className="kds-note">جارٍ جلب الطلبات…</p>
      ) : waiting.length === 0 ? (
        <div className="kds-none">
          <p>لا طلبات الآن</p>
          <p className="kds-note">كل طلب من الكاشير يظهر هنا فور البيع، بلا أسعار.</p>
        </div>
      ) : (
        <TicketGrid waiting={waiting} drawn={drawn} now={now} fresh={fresh} onMark={mark} />
      )}
      <ReadyFooter ready={ready} onMark={mark} />
    </main>
  );
}
