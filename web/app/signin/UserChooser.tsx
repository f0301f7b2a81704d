import type { SignedInUser } from "./localSession";

export function roleLabel(role: SignedInUser["role"]): string {
  return role === "owner" ? "صاحب المحل" : "كاشير";
}

export function UserChooser({
  users,
  notice = "",
  onChoose,
}: {
  users: readonly SignedInUser[];
  /** A success that led here, such as a restore. */
  notice?: string;
  onChoose: (user: SignedInUser) => void;
}) {
  return (
    <div className="pin-card">
      <h1>من يعمل الآن؟</h1>
      {notice && (
        <p className="pin-notice" role="status">
          {notice}
        </p>
      )}
      <div className="pin-users">
        {users.map((user) => (
          <button key={user.id} type="button" className="pin-user" onClick={() => onChoose(user)}>
            <strong>{user.name}</strong>
            <small>{roleLabel(user.role)}</small>
          </button>
        ))}
      </div>
    </div>
  );
}
