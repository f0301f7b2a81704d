import type { SignedInUser } from "./localSession";

export function roleLabel(role: SignedInUser["role"]): string {
  return role === "owner" ? "صاحب المحل" : "كاشير";
}

export function UserChooser({
  users,
  onChoose,
}: {
  users: readonly SignedInUser[];
  onChoose: (user: SignedInUser) => void;
}) {
  return (
    <div className="pin-card">
      <h1>من يعمل الآن؟</h1>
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
