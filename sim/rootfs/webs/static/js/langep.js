/* User interface texts: Español. */
var lang = "ep";
var langText = {
	"language": "Español",
	"login": "Iniciar sesión",
	"password": "Contraseña",
	"save": "Guardar",
	"reboot": "Reiniciar",
	"wireless": "Inalámbrico"
};
