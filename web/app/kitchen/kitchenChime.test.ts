import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createChime, REST_AFTER_MS, type ChimeAudio } from "./kitchenChime";
import { eventually } from "../../test/eventually";

// An audio context that keeps its state as a browser's does and counts the tones started.
function restingAudio() {
  const audio = {
    state: "running",
    currentTime: 0,
    destination: {} as AudioNode,
    tones: 0,
    resume: vi.fn(async () => void (audio.state = "running")),
    suspend: vi.fn(async () => void (audio.state = "suspended")),
    createGain: () =>
      ({
        connect: () => undefined,
        gain: { setValueAtTime: () => undefined, exponentialRampToValueAtTime: () => undefined },
      }) as unknown as GainNode,
    createOscillator: () =>
      ({
        connect: () => undefined,
        frequency: { setValueAtTime: () => undefined },
        start: () => void (audio.tones += 1),
        stop: () => undefined,
      }) as unknown as OscillatorNode,
  };
  return audio;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the kitchen's chime", () => {
  it("lets the audio rest after the last chime and wakes it for the next, which still rings", async () => {
    const audio = restingAudio();
    const chime = createChime(() => audio as ChimeAudio);
    expect(chime.play(false)).toBe("played");
    expect(audio.tones).toBe(2);
    // A chime soon after puts the rest off.
    await vi.advanceTimersByTimeAsync(REST_AFTER_MS - 100);
    chime.play(false);
    await vi.advanceTimersByTimeAsync(REST_AFTER_MS - 100);
    expect(audio.suspend).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(100);
    expect(audio.state).toBe("suspended");

    expect(chime.play(false)).toBe("played");
    await eventually(() => expect(audio.tones).toBe(6));
    expect(audio.resume).toHaveBeenCalledTimes(1);
    expect(chime.play(true)).toBe("muted");
    expect(audio.tones).toBe(6);
  });

  it("makes the audio ahead of the first chime and lets it rest until then", async () => {
    const audio = restingAudio();
    const made = vi.fn(() => audio as ChimeAudio);
    const chime = createChime(made);
    chime.prepare();
    expect(made).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(REST_AFTER_MS);
    expect(audio.state).toBe("suspended");

    expect(chime.play(false)).toBe("played");
    await eventually(() => expect(audio.tones).toBe(2));
    expect(made).toHaveBeenCalledTimes(1);
  });

  it("one that starts a moment after it is made rests too", async () => {
    const audio = restingAudio();
    audio.state = "suspended";
    const chime = createChime(() => audio as ChimeAudio);
    chime.prepare();
    audio.state = "running";
    await vi.advanceTimersByTimeAsync(REST_AFTER_MS);
    expect(audio.state).toBe("suspended");
    expect(chime.play(false)).toBe("played");
    await eventually(() => expect(audio.tones).toBe(2));
  });

  it("a context the browser holds stays held when made ahead, and the first chime asks to unlock", async () => {
    const audio = restingAudio();
    audio.state = "suspended";
    audio.resume.mockImplementation(async () => undefined);
    const chime = createChime(() => audio as ChimeAudio);
    chime.prepare();
    await vi.advanceTimersByTimeAsync(REST_AFTER_MS);
    expect(audio.suspend).not.toHaveBeenCalled();
    expect(audio.resume).not.toHaveBeenCalled();
    expect(chime.play(false)).toBe("blocked");
    expect(audio.tones).toBe(0);
  });

  it("a context the browser holds is not taken for a resting one: it asks to unlock instead", () => {
    const audio = restingAudio();
    audio.state = "suspended";
    audio.resume.mockImplementation(async () => undefined);
    expect(createChime(() => audio as ChimeAudio).play(false)).toBe("blocked");
    expect(audio.resume).toHaveBeenCalledTimes(1);
    expect(audio.tones).toBe(0);
  });
});
