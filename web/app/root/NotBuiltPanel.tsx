import { PageHead } from "../ui/PageHead";

/** Stands where a page goes whose screen this build does not have yet. */
export function NotBuiltPanel({ title }: { title: string }) {
  return (
    <div className="not-built" data-page-pending="true">
      <PageHead title={title} />
      <div className="empty-state">هذه الصفحة غير متاحة في هذه النسخة بعد.</div>
    </div>
  );
}
