import type { ChangeEvent } from "react";
import { FilePickButton } from "../ui/FilePickButton";
import type { ToastType } from "../ui/useToast";
import { logoDataUrl } from "./logoImage";

interface LogoPickerProps {
  hasLogo: boolean;
  onChange: (dataUrl: string) => void;
  notify: (text: string, type?: ToastType) => void;
}

export function LogoPicker({ hasLogo, onChange, notify }: LogoPickerProps) {
  const pick = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Reset, so choosing the same file again is a change too.
    event.target.value = "";
    if (!file) return;
    try {
      onChange(await logoDataUrl(file));
    } catch {
      notify("تعذّرت قراءة الصورة", "err");
    }
  };
  return (
    <div className="logo-picker">
      <span>شعار المحل</span>
      <FilePickButton className="logo-pick" accept="image/*" onPick={pick}>
        {hasLogo ? "تغيير الصورة" : "اختيار صورة"}
      </FilePickButton>
      {hasLogo && (
        <button type="button" className="pos-link" onClick={() => onChange("")}>
          إزالة الشعار
        </button>
      )}
    </div>
  );
}
