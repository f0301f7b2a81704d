import { failureMessage } from "../../app/ui/ErrorBoundary";
import "./bootScreens.css";

/** In place of the whole window when drawing it failed outside any page. */
export function WindowFailureScreen({ error }: { error: unknown }) {
  return (
    <main className="boot-screen" data-boot-state="window-failed">
      <section className="boot-card failed" role="alert">
        <h1>تعذّر عرض البرنامج</h1>
        <p>حدث خطأ أثناء رسم الشاشة. بياناتك المحفوظة لم تتأثر.</p>
        <dl className="boot-facts">
          <dt>السبب</dt>
          <dd className="path">{failureMessage(error)}</dd>
        </dl>
        <button type="button" className="primary-button" onClick={() => window.location.reload()}>
          أعد فتح الشاشة
        </button>
      </section>
    </main>
  );
}
