// Runs before the module scripts and on old phone web views where they cannot; on the desktop it
// does nothing.
(function () {
  var ua = (navigator && navigator.userAgent) || "";
  if (!/Android/i.test(ua)) return;
  var missing =
    !(window.crypto && crypto.randomUUID) ||
    !Array.prototype.at ||
    typeof CSS === "undefined" ||
    !CSS.supports("display", "grid");
  if (!missing) return;
  document.addEventListener("DOMContentLoaded", function () {
    var box = document.createElement("div");
    box.dir = "rtl";
    box.style.cssText =
      "font-family:sans-serif;padding:32px 20px;line-height:1.8;color:#0F1B2D";
    var heading = document.createElement("h2");
    heading.textContent = "حدّث مكوّن WebView";
    var first = document.createElement("p");
    first.textContent =
      "نسخة «Android System WebView» على هذا الجهاز أقدم مما يحتاجه Dafrel. حدّثها من متجر Play ثم افتح البرنامج. بياناتك لم تُمس.";
    var second = document.createElement("p");
    second.textContent = "إن لم تستطع تحديثها، راسلنا على واتساب: ";
    var number = document.createElement("span");
    number.dir = "ltr";
    number.textContent = "+963 900 000 000";
    second.appendChild(number);
    box.appendChild(heading);
    box.appendChild(first);
    box.appendChild(second);
    document.body.insertBefore(box, document.body.firstChild);
  });
})();
