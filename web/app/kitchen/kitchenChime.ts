// The kitchen's chime: two short sine tones. Browsers hold audio until a user gesture (the
// kitchen window allows autoplay; a tablet may not), so a held context is resumed, not played.
export interface ChimeAudio {
  readonly state: string;
  readonly currentTime: number;
  readonly destination: AudioNode;
  resume(): Promise<void>;
  /** Lets the sound system rest between chimes (absent where the audio cannot). */
  suspend?(): Promise<void>;
  createOscillator(): OscillatorNode;
  createGain(): GainNode;
}

/**
 * How long after the last chime the audio rests: a running context keeps the sound system mixing
 * silence, a steady share of a core beside the till all evening.
 */
export const REST_AFTER_MS = 1000;

export type ChimeOutcome = "muted" | "blocked" | "played";

const TONES = [
  { frequency: 988, delay: 0 },
  { frequency: 1319, delay: 0.2 },
];

export interface Chime {
  play(muted: boolean): ChimeOutcome;
  /** Resumes the audio; answers whether it runs afterwards. */
  unlock(): Promise<boolean>;
  /**
   * Makes the audio before the first chime, at a quiet moment: making it holds a slow tablet's
   * page for a third of a second, which would otherwise fall on the list that brings a new ticket.
   */
  prepare(): void;
}

export function createChime(makeAudio: () => ChimeAudio | null): Chime {
  let audio: ChimeAudio | null | undefined;
  const context = () => {
    if (audio === undefined) {
      try {
        audio = makeAudio();
      } catch {
        audio = null;
      }
    }
    return audio;
  };
  const unlock = async () => {
    const ctx = context();
    if (!ctx) return false;
    await ctx.resume().catch(() => undefined);
    return ctx.state === "running";
  };
  // True while the context is suspended by the chime itself, not held by the browser.
  let resting = false;
  let restTimer: ReturnType<typeof setTimeout> | undefined;
  const restLater = (ctx: ChimeAudio) => {
    clearTimeout(restTimer);
    if (!ctx.suspend) return;
    restTimer = setTimeout(() => {
      // One the browser holds has nothing to rest, and must not be taken for a resting one.
      if (ctx.state !== "running") return;
      resting = true;
      ctx.suspend!().catch(() => (resting = false));
    }, REST_AFTER_MS);
  };
  const ring = (ctx: ChimeAudio) => {
    const start = ctx.currentTime;
    for (const tone of TONES) {
      const at = start + tone.delay;
      const oscillator = ctx.createOscillator();
      const gain = ctx.createGain();
      oscillator.type = "sine";
      oscillator.frequency.setValueAtTime(tone.frequency, at);
      gain.gain.setValueAtTime(0.0001, at);
      gain.gain.exponentialRampToValueAtTime(0.4, at + 0.02);
      gain.gain.exponentialRampToValueAtTime(0.0001, at + 0.45);
      oscillator.connect(gain);
      gain.connect(ctx.destination);
      oscillator.start(at);
      oscillator.stop(at + 0.5);
    }
    restLater(ctx);
  };
  return {
    play(muted) {
      if (muted) return "muted";
      const ctx = context();
      if (ctx && resting) {
        // It ran before, so the browser lets it run again without a gesture.
        resting = false;
        clearTimeout(restTimer);
        ctx
          .resume()
          .then(() => ctx.state === "running" && ring(ctx))
          .catch(() => undefined);
        return "played";
      }
      if (!ctx || ctx.state !== "running") {
        void unlock();
        return "blocked";
      }
      ring(ctx);
      return "played";
    },
    unlock,
    prepare() {
      const ctx = context();
      // A context the browser lets run (some start it a moment after it is made) rests until the
      // first chime; one it holds stays so.
      if (ctx && !resting) restLater(ctx);
    },
  };
}

export function browserAudio(): ChimeAudio | null {
  const Context = typeof window === "undefined" ? undefined : window.AudioContext;
  return Context ? new Context() : null;
}
