// The kitchen's chime: two short sine tones. Browsers hold audio until a user gesture (the
// kitchen window allows autoplay; a tablet may not), so a held context is resumed, not played.
export interface ChimeAudio {
  readonly state: string;
  readonly currentTime: number;
  readonly destination: AudioNode;
  resume(): Promise<void>;
  createOscillator(): OscillatorNode;
  createGain(): GainNode;
}

export type ChimeOutcome = "muted" | "blocked" | "played";

const TONES = [
  { frequency: 988, delay: 0 },
  { frequency: 1319, delay: 0.2 },
];

export interface Chime {
  play(muted: boolean): ChimeOutcome;
  /** Resumes the audio; answers whether it runs afterwards. */
  unlock(): Promise<boolean>;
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
  return {
    play(muted) {
      if (muted) return "muted";
      const ctx = context();
      if (!ctx || ctx.state !== "running") {
        void unlock();
        return "blocked";
      }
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
      return "played";
    },
    unlock,
  };
}

export function browserAudio(): ChimeAudio | null {
  const Context = typeof window === "undefined" ? undefined : window.AudioContext;
  return Context ? new Context() : null;
}
