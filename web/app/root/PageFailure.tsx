import { failureMessage } from "../ui/ErrorBoundary";

/** In place of a page that failed while drawing; the navigation around it keeps working. */
export function PageFailure({ error, onRetry }: { error: unknown; onRetry: () => void }) {
  return (
    <section className="panel page-failure" role="alert">
      <h2>تعذّر عرض هذه الصفحة</h2>
      <p className="error-box">{failureMessage(error)}</p>
      <p className="derived-note">
        بياناتك محفوظة. افتح صفحة أخرى من القائمة، أو أعد المحاولة. إن تكرّر ذلك فراسل الدعم بهذه
        الرسالة.
      </p>
      <button type="button" className="primary-button" onClick={onRetry}>
        أعد المحاولة
      </button>
    </section>
  );
}
