import "./bootScreens.css";

interface BootFailureScreenProps {
  reason: string;
  dataDir: string | null;
}

/** Shown when the program's data did not open; no sign-in is offered, since none could work. */
export function BootFailureScreen({ reason, dataDir }: BootFailureScreenProps) {
  return (
    <main className="boot-screen" data-boot-state="failed">
      <section className="boot-card failed" role="alert">
        <h1>تعذّر فتح بيانات البرنامج</h1>
        <p>لم يبدأ Dafrel لأن قاعدة بياناته لم تُفتح، فلا يمكن تسجيل الدخول أو البيع الآن.</p>
        <dl className="boot-facts">
          <dt>السبب</dt>
          <dd className="path">{reason}</dd>
          <dt>مجلد البيانات</dt>
          <dd className="path">{dataDir ?? "لم يُعرف: تعذّر الوصول إليه"}</dd>
        </dl>
        <p>
          أغلق البرنامج، وتأكّد أن نسخة أخرى منه لا تعمل، وأن المجلد متاح وأن ملف dafrel.db فيه
          سليم، ثم افتح البرنامج من جديد. إن تكرّر ذلك فراسل الدعم بما في هذه الرسالة.
        </p>
      </section>
    </main>
  );
}
