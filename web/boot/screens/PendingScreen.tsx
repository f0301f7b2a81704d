import "./bootScreens.css";

interface PendingScreenProps {
  title: string;
  note: string;
  state: string;
}

/** A notice in place of a screen this build does not have yet. */
export function PendingScreen({ title, note, state }: PendingScreenProps) {
  return (
    <main className="boot-screen" data-boot-state={state}>
      <section className="boot-card">
        <h1>{title}</h1>
        <p>{note}</p>
      </section>
    </main>
  );
}
