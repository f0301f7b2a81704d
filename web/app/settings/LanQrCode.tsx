import { toDataURL } from "qrcode";
import { useEffect, useState } from "react";

/** The address as a QR code a tablet's camera opens; nothing when the encoder fails. */
export function LanQrCode({ address }: { address: string }) {
  const [image, setImage] = useState<{ address: string; url: string } | null>(null);

  useEffect(() => {
    let live = true;
    toDataURL(address, { margin: 1, width: 220 }).then(
      (url) => live && setImage({ address, url }),
      (error) => {
        console.info("[dafrel] no QR code for the address", error);
        if (live) setImage(null);
      },
    );
    return () => {
      live = false;
    };
  }, [address]);

  if (image?.address !== address) return null;
  return (
    <img className="lan-qr" src={image.url} width={180} height={180} alt={`رمز لفتح ${address}`} />
  );
}
